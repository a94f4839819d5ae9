// Placement of annotation text along its line: the worked baselines of
// line placement, point placement by code, how pieces are formed from the
// tokens of the text, the records placed as nothing, and the orientation
// of a piece's line by its reference point.
#include <cmath>
#include <string>
#include <vector>

#include "ann_support.hpp"

namespace {

using namespace anntest;
using Points = std::vector<double>;

// A record of one text over the given points, as the placement reads it.
AnnRecord placed(const Points &line, const std::string &text, int32_t pieces, double h,
                 double off_h, double off_v) {
  // Value-initialised, so each piece after the first has start 0 and code 0 until a test sets
  // them.
  AnnRecord r{};
  r.head.points = static_cast<int32_t>(line.size() / 2);
  r.head.pieces = pieces;
  r.head.text_length = static_cast<int32_t>(text.size());
  r.head.starts[0] = 1;
  r.head.codes[0] = 1;
  r.head.height = h;
  r.head.offset_h = off_h;
  r.head.offset_v = off_v;
  // Blank-filled over its whole size before the copy, so an empty string gives a wholly blank
  // text. Both copies below go by the caller's sizes, so the text and the line must fit the arrays
  // of the record.
  std::memset(r.text, ' ', sizeof r.text);
  std::memcpy(r.text, text.data(), text.size());
  for (std::size_t i = 0; i < line.size(); ++i) r.line[i] = line[i];
  return r;
}

// Gives the placed points as x, y pairs, cut to the count that anngln_ reports. A count of zero or
// less becomes an empty list, so a test for "nothing placed" need only check for emptiness. The
// filler -999 makes a value that was counted but not written stand out in a comparison.
Points place(const AnnRecord &r) {
  const AnnRecord before = r;
  Points out(4000, -999.0);
  int32_t count = -1;
  anngln_(&r, &count, out.data());
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << "the record is not changed";
  out.resize(std::size_t(std::max(count, 0)) * 2);
  return out;
}

// The sizes are asserted first, because the loop indexes both lists by the length of the first. A
// failed assertion leaves only this helper; the calling test goes on with its next case.
void expect_near(const Points &got, const Points &want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "value " << i;
}

struct LineCase {
  const char *what;
  Points line;  // the reference point, then the piece's line
  std::string word;
  int16_t code;
  double height;
  Points baseline;
  // Kept last with a default, so that a case can leave it out; only the final case overrides it.
  double off_h = 2.0;
};

// Each baseline is a start and an end point. With height 1 "Main" is 4 wide, so code 1 starts at
// the horizontal offset 2, ends at 2 + 4 = 6 and lies 0.5 above the line. Code 2 centres 14
// characters on x = 5, giving 5 - 7 = -2 to 5 + 7 = 12. Code 3 starts at 10 - 2 = 8 and runs back
// to 4, raised by offset plus height, 0.5 + 1 = 1.5.
TEST(AnnPlacement, BaselinesFollowTheLineAsTheWorkedValuesShow) {
  const Points above = {5, 1, 0, 0, 10, 0};
  // The same line with the reference point on its other side: the line is then read from (10, 0)
  // towards (0, 0), so the text starts at 10 - 2 = 8 and its vertical offset points down.
  const Points below = {5, -1, 0, 0, 10, 0};
  const Points same = {5, 1, 3, 3, 3, 3, 3, 3};
  const LineCase cases[] = {
      {"code 1: beside, from the start", above, "Main", 1, 1.0, {2, 0.5, 6, 0.5}},
      {"code 2: centred, overhanging both ends",
       above,
       "Fourteenletter",
       2,
       1.0,
       {-2, 0.5, 12, 0.5}},
      {"reference point below: read backwards", below, "Main", 1, 1.0, {8, -0.5, 4, -0.5}},
      {"code 3: from the end, on the other side", above, "Main", 3, 1.0, {8, 1.5, 4, 1.5}},
      {"code 10: from the foot of the reference point", above, "Main", 10, 1.0, {5, 0.5, 9, 0.5}},
      {"code -1: no offsets", above, "Main", -1, 1.0, {0, 0, 4, 0}},
      {"code 5: across the line, centred", above, "Main", 5, 1.0, {3, -0.5, 7, -0.5}},
      {"code 10 without height: the whole line", above, "Main", 10, 0.0, {0, 0.5, 10, 0.5}},
      {"code 12 without height: the whole line, other side",
       above,
       "Main",
       12,
       0.0,
       {0, -0.5, 10, -0.5}},
      {"coincident points: a horizontal baseline", same, "Main", 1, 1.0, {3, 3.5, 7, 3.5}},
      {"coincident points from the foot", same, "Main", 10, 1.0, {3, 3.5, 7, 3.5}},
      {"four coincident points across",
       {5, 1, 3, 3, 3, 3, 3, 3, 3, 3},
       "Main",
       4,
       1.0,
       {3, 2.5, 7, 2.5},
       0.0},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.what);
    AnnRecord r = placed(c.line, c.word, 1, c.height, c.off_h, 0.5);
    // Replaces the code 1 that placed() puts in every record.
    r.head.codes[0] = c.code;
    expect_near(place(r), c.baseline, 1e-6);
  }
}

struct PointCase {
  int16_t code;
  double x, y;
};

// The first point is the reference point and the second the anchor, so one corner comes back
// instead of a baseline. Code 2 moves left by half the width, 10 - 4 = 6; code 3 by the whole
// width and the offset, 10 - 8 - 0.5 = 1.5. Code 5 drops by half the height, 20 - 1 = 19, and code
// 7 by height and offset, 20 - 2 - 0.25 = 17.75. Codes -3, 15 and 0 give the same corner as code
// 1.
TEST(AnnPlacement, APieceOfTwoPointsIsTheLowerLeftCornerOfItsTextBox) {
  // Anchor (10, 20), W = 2 x 4 = 8, h = 2, offH 0.5, offV 0.25.
  const PointCase cases[] = {
      {1, 10.5, 20.25},  {2, 6, 20.25},     {3, 1.5, 20.25},  {5, 6, 19},
      {7, 10.5, 17.75},  {9, 1.5, 17.75},   {11, 10.5, 19},   {12, 10.5, 17.75},
      {-3, 10.5, 20.25}, {15, 10.5, 20.25}, {0, 10.5, 20.25},
  };
  for (const PointCase &c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    AnnRecord r = placed({1, 1, 10, 20}, "ABCD", 0, 2.0, 0.5, 0.25);
    r.head.codes[0] = c.code;
    expect_near(place(r), {c.x, c.y});
  }
}

TEST(AnnPlacement, PiecesAreTheTokensOfTheTextOverTheirOwnPoints) {
  const Points six = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  // Three tokens; the second piece is not placed, and the first still ends
  // at the point before its start.
  AnnRecord r = placed(six, "AA BB CC", 3, 1.0, 0.0, 0.0);
  r.head.starts[0] = 1;
  // Starts are point numbers counted from 1, and the negative one still bounds its neighbour by
  // its magnitude. Piece 1 thus holds points 1 and 2 and is placed at (1, 1), and piece 3 holds
  // points 5 and 6 and is placed at (5, 5).
  r.head.starts[1] = -3;
  r.head.starts[2] = 5;
  r.head.codes[2] = 1;
  expect_near(place(r), {1, 1, 5, 5});

  // More pieces than tokens: only as many as there are tokens.
  AnnRecord fewer = placed(six, "AA", 2, 1.0, 0.0, 0.0);
  // The start of the piece without a token still ends the first one at point 2. Otherwise the
  // first piece would run over all six points and give a baseline of two points.
  fewer.head.starts[1] = 3;
  expect_near(place(fewer), {1, 1});

  // A token's width is its own: "B" is one character wide.
  AnnRecord widths = placed({0, 1, 0, 0, 10, 0, 20, 1, 20, 0, 30, 0}, "AAAA B", 2, 1.0, 0, 0);
  // Points 1 to 3 belong to "AAAA" and 4 to 6 to "B", so the baselines run from 0 to 4 and from 20
  // to 21.
  widths.head.starts[1] = 4;
  expect_near(place(widths), {0, 0, 4, 0, 20, 0, 21, 0});
}

TEST(AnnPlacement, RecordsWithNothingToPlaceOrOutsideTheContractGiveNoPoints) {
  const Points three = {5, 1, 0, 0, 10, 0};
  struct Case {
    const char *what;
    AnnRecord record;
  };
  std::vector<Case> cases;
  cases.push_back({"no points", placed({}, "Main", 0, 1, 0, 0)});
  cases.push_back({"one point, one piece", placed({1, 1}, "Main", 0, 1, 0, 0)});
  cases.push_back({"blank text with pieces", placed(three, "", 1, 1, 0, 0)});
  cases.push_back({"negative piece count", placed(three, "Main", -1, 1, 0, 0)});
  cases.push_back({"21 pieces", placed(three, "Main", 21, 1, 0, 0)});
  AnnRecord zero = placed(three, "Main", 1, 1, 0, 0);
  zero.head.starts[0] = 0;
  cases.push_back({"a piece starting at point 0", zero});
  AnnRecord past = placed(three, "Main Street", 2, 1, 0, 0);
  // The first piece ends one before this start, at point 8, while the line has only three.
  past.head.starts[1] = 9;
  cases.push_back({"a piece ending past the last point", past});
  AnnRecord many = placed(three, "Main", 0, 1, 0, 0);
  // Only the count is raised; the record still holds the coordinates of three points.
  many.head.points = 521;
  cases.push_back({"more than 520 points", many});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(place(c.record).empty());
  }
}

// Beside an end the side no longer decides: (20, 4e-8) lies to the left, yet the line is reversed
// so that it starts at the near end. At (15, 4e-8), away from both ends, the side counts again. On
// the extension of the line, at x = -5 or 25, the nearer end also comes first.
TEST(AnnPlacement, TheLineIsReadSoThatTheReferencePointLiesOnItsLeft) {
  const Points line = {0, 0, 10, 0, 20, 0};
  const Points reversed = {20, 0, 10, 0, 0, 0};
  struct Case {
    double x, y;
    Points want;
  };
  const Case cases[] = {
      {5, 3, line},     {5, -3, reversed}, {0, 4e-8, line},   {20, 4e-8, reversed},
      {15, 4e-8, line}, {-5, 0, line},     {25, 0, reversed},
  };
  const int32_t n = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    Points out(6, 0.0);
    int32_t count = 0;
    annflp_(&c.x, &c.y, line.data(), &n, out.data(), &count);
    EXPECT_EQ(count, 3);
    expect_near(out, c.want);
  }
  // A closed line whose ends are both within reach keeps its order.
  const Points ring = {0, 0, 10, 0, 10, 10, 0, 0};
  const int32_t four = 4;
  Points out(8, 0.0);
  int32_t count = 0;
  const double x = 0, y = 1e-8;
  annflp_(&x, &y, ring.data(), &four, out.data(), &count);
  expect_near(out, ring);
}

TEST(AnnPlacement, PlacingFromTheFootReversesTheCallersLineWhenTheTextReadsBackwards) {
  Points line = {0, 0, 10, 0, 20, 0};
  const int32_t n = 3;
  const double x = 15, y = -2;
  Points out(8, 0.0);
  int32_t count = 0, status = -1;
  const int32_t length = 4;
  // The trailing 4 is the length of the text argument, passed by value after all the others; the
  // length passed by address is a separate argument.
  annpla_(line.data(), &n, &x, &y, "Main", &length, out.data(), &count, &status, 4);
  EXPECT_EQ(status, 0);
  // The reversal is made in the caller's own array, so a caller that needs the first order must
  // keep a copy. The output then starts at (15, 0), the foot of (15, -2), and follows the reversed
  // line through its remaining points.
  EXPECT_EQ(line, (Points{20, 0, 10, 0, 0, 0}));
  ASSERT_EQ(count, 3);
  out.resize(6);
  expect_near(out, {15, 0, 10, 0, 0, 0});

  // The ends are compared exactly: a point on the last point reads backwards.
  Points again = {0, 0, 10, 0, 20, 0};
  const double ex = 20, ey = 0;
  annpla_(again.data(), &n, &ex, &ey, "", &length, out.data(), &count, &status, 0);
  EXPECT_EQ(again, (Points{20, 0, 10, 0, 0, 0}));
  EXPECT_EQ(count, 3);
  EXPECT_NEAR(out[0], 20, 1e-12);
}

}  // namespace

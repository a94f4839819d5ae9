// dBASE transfers: a whole table copied from a dBASE file into a new TAVO
// table (rdbdti_) and from a TAVO table into a new dBASE file (rdbitd_),
// each optionally after a line dialogue that maps the fields to items
// (rdbpm4_) or the items to fields (rdbpm3_; the shapefile attribute
// writers use it too).
//
// The transfers stand on the one dBASE reader and the one dBASE writer of
// the process (exchange/): each opens, uses and closes its file within one
// call.  A table made from a dBASE file is filled under a work name and
// takes its name only when it holds every record; a dBASE file is written
// under a work name and takes its name when the writer finishes it, and one
// whose definitions could not be written is given up.  Either way a failed
// or killed transfer leaves what had the name before (or nothing), never a
// half-made table or file under it.
//
// State: none between calls.  Fixed limits: 255 fields or items (what a
// dBASE file holds); record buffers of 4096 bytes; values as a number and a
// text of 320 characters; dialogue lines of 1024 characters.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/dbf_reader.hpp"
#include "dbi/transfer_dialogue.hpp"
#include "exchange/dbf_writer.hpp"
#include "frame/entry.hpp"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/exchange.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

namespace {

using namespace qxf::dbi;

// Sizes the name and mapping arrays of the export. The import refuses a file with more fields than
// this, while the export converts the first 255 items and warns.
constexpr int kMaxFields = 255;              // fields of a dBASE file
constexpr std::int32_t kRecordBytes = 4096;  // TAVO record buffers
constexpr std::size_t kValueText = 320;      // values as text
constexpr std::size_t kFieldName = 32;       // field names as the reader gives them
// Width of one blank-padded item name slot. The export uses the same width for the field type
// slots it hands to rdbpm3_, although a type is a single letter.
constexpr std::size_t kItemName = 16;
constexpr std::size_t kDbfPath = 128;                                // the dBASE output path
constexpr std::size_t kDerivedName = 10;  // field names the writer derives

// Item types are numbered from 1, so type 1 gives the first letter and type 6 the last. Anything
// else, such as the 0 of a definition not yet filled in, gives a blank instead of an index outside
// the letters.
char letter_of(std::int32_t type) {
  return type >= 1 && type <= 6 ? kItemLetters[static_cast<std::size_t>(type - 1)] : ' ';
}

// Copies the name into a fixed slot first, because chkitm_ takes blank-padded text with its length
// as a trailing argument and a string_view has no padding. Callers take 0 as an acceptable
// definition and anything else as a refusal.
std::int32_t check_item(std::string_view name, std::int32_t width, std::int32_t output_width,
                        std::int32_t type, std::int32_t decimals) {
  std::array<char, kItemName> n;
  qxb::put_field(n.data(), n.size(), name);
  const char letter = letter_of(type);
  std::int32_t status = 0;
  chkitm_(n.data(), &width, &output_width, &letter, &decimals, &status, n.size(), 1);
  return status;
}

// rdbpm4_'s dialogue over the field table.
std::int32_t field_dialogue(const char *field_names, std::size_t field_len, char *item_names,
                            std::size_t item_len, Descriptor *defs, std::int32_t count) {
  constexpr std::string_view kTag = "RDBPM4";
  constexpr std::string_view kUsage =
      "Usage: <field_name> {item_name} {item_width} {output_width} {item_type} {decimal_places}";
  // The callback below gets one line split into words, together with the name that line is about.
  // It edits the caller's item names and definitions in place and returns false on every path,
  // also after an error message, so one bad line does not discard the mappings made before it.
  return run_dialogue(
      kTag, "Enter item mapping definitions as:", {kUsage}, 7, false,
      [&](const Line &w, const std::string &field) {
        // The name slots lie field_len apart, but at most 32 characters of each are compared. The
        // first match wins and ends the search.
        std::int32_t at = -1;
        for (std::int32_t i = 0; i < count && at < 0; ++i)
          if (qxb::trim_field(field_names + static_cast<std::size_t>(i) * field_len,
                              std::min(field_len, kFieldName)) == field)
            at = i;
        if (count > 0 && at < 0) {
          Message(kTag).text(field).error("Field %1% not found");
          return false;
        }
        if (at < 0) return false;  // no fields at all: the line changes nothing
        char *item = item_names + static_cast<std::size_t>(at) * item_len;
        // A "#" stands for "keep what is there", here and in the words that follow. The new name
        // is stored at once, before the other words are read, so it stays even if a later word of
        // the same line is refused.
        if (w[1] != "#")
          qxb::put_field(item, std::min(item_len, kItemName),
                         qxb::upper_copy(w[1]).substr(0, kItemName));
        // A line with only a field and an item name is a plain rename and leaves the definition
        // alone.
        if (w.size() < 3) return false;
        // The numbers and the type are changed in a copy, which goes back into the table only
        // after the last check. A refused word therefore leaves the old definition whole, not half
        // changed.
        Descriptor d = defs[at];
        if (w[2] != "#" && !integer(w[2], d.width)) {
          Message(kTag).error("Integer value expected for Item Width");
          return false;
        }
        if (w.size() > 3 && w[3] != "#" && !integer(w[3], d.output_width)) {
          Message(kTag).error("Integer value expected for Item Output Width");
          return false;
        }
        if (w.size() > 4 && w[4] != "#") {
          const std::string t = qxb::upper_copy(w[4]);
          // This is the inverse of letter_of: the position of the letter plus 1 is the type
          // number, so the third letter gives type 3. A word longer than one character is refused
          // before any lookup.
          const std::size_t code = t.size() == 1 ? kItemLetters.find(t[0]) : std::string::npos;
          if (code == std::string::npos) {
            Message(kTag).error("Invalid type - Expected D, C, I, N, B, or F");
            return false;
          }
          d.type = static_cast<std::int32_t>(code) + 1;
        }
        // Without a sixth word the decimals follow the type. Types 4 and 6 keep the decimals they
        // had, or get 0 where there were none (-1); the other types get -1. A field with 2
        // decimals that is changed to type 2 thus ends with -1.
        if (w.size() > 5) {
          if (w[5] != "#" && !integer(w[5], d.decimals)) {
            Message(kTag).error("Integer value expected for Item Decimal Places");
            return false;
          }
        } else if (d.type == 4 || d.type == 6) {
          if (d.decimals == -1) d.decimals = 0;
        } else {
          d.decimals = -1;
        }
        const std::string_view name = qxb::trim_field(item, std::min(item_len, kItemName));
        // The check uses the name as it now stands in the slot, together with the changed copy,
        // since a definition must be valid as a whole and not word by word.
        if (check_item(name, d.width, d.output_width, d.type, d.decimals) == 0) defs[at] = d;
        return false;
      });
}

// rdbpm3_'s dialogue: the mapping definitions, from index 0.
struct Mapping {
  // Parallel arrays owned by the caller: entry i has its texts at i times the matching length
  // below and its numbers at index i. The texts are blank-padded slots without a terminator, so
  // they have to be read and written with their lengths.
  char *items, *fields, *types;
  std::size_t item_len, field_len, type_len;
  // A value of -1 means that the user gave none; a blank type slot means the same for the type.
  std::int32_t *widths, *decimals;
};

// Builds the mapping in the caller's arrays. Entries 0 to count - 1 are in use when it returns;
// maximum must not exceed the slots the arrays have, as it is the one limit on adding entries.
std::int32_t column_dialogue(const Mapping &m, std::int32_t &count, std::int32_t maximum,
                             const char *item_list, std::size_t list_len, std::int32_t list_count) {
  constexpr std::string_view kTag = "RDBPM3";
  constexpr std::string_view kUsage =
      "Usage: <item_name> {field_name} {field_width} {field_type} {decimal_places}";
  count = 0;
  return run_dialogue(
      kTag, "Enter field mapping definitions as:", {kUsage}, 20, false,
      [&](const Line &w, const std::string &item) {
        // The name is checked only when there is a list to check against; with an empty list any
        // item name is accepted.
        if (list_count > 0 && find_field(item_list, list_len, list_count, item, list_len) < 0) {
          Message(kTag).text(item).error("Item %1% not found");
          return false;
        }
        // An item entered a second time gets its old entry back, so no item occurs twice in the
        // mapping. Entering the same item twice leaves the count at 1, and a full table still
        // accepts corrections to its entries.
        std::int32_t at = find_field(m.items, m.item_len, count, item, m.item_len);
        if (at < 0) {
          if (count >= maximum) {
            Message(kTag).error("Too many column definitions entered");
            // The one path that returns true; all others return false, including those that refuse
            // a word.
            return true;
          }
          at = count++;
        }
        const auto index = static_cast<std::size_t>(at);
        // The entry is put back to its defaults before the words are read, so a repeated line
        // replaces the earlier one completely. If the second line gives no width, the width of the
        // first does not survive.
        qxb::put_field(m.items + index * m.item_len, m.item_len, item);
        qxb::blank_field(m.types + index * m.type_len, m.type_len);
        m.widths[index] = -1;
        m.decimals[index] = -1;
        const std::string field = qxb::upper_copy(w[1]);
        // Here "#" means that the field takes the item's own name, as there is no earlier field
        // name to keep.
        qxb::put_field(m.fields + index * m.field_len, m.field_len, field == "#" ? item : field);
        if (w.size() < 3) return false;
        if (w[2] != "#" && !integer(w[2], m.widths[index])) {
          Message(kTag).error("Integer value expected");
          return false;
        }
        if (w.size() > 3) {
          const std::string t = qxb::upper_copy(w[3]);
          if (t != "#") {
            if (t.size() != 1 || std::string_view("DCNLFM").find(t[0]) == std::string_view::npos) {
              Message(kTag).error("Invalid type - Expected D,C,N,F,M or L");
              return false;
            }
            qxb::put_field(m.types + index * m.type_len, m.type_len, t);
          }
        }
        // Being the last word, a bad value needs only the message; the entry stays with the name,
        // width and type already stored.
        if (w.size() > 4 && w[4] != "#" && !integer(w[4], m.decimals[index]))
          Message(kTag).error("Integer value expected");
        return false;
      });
}

// ---- rdbdti_ -------------------------------------------------------------------------

// The work table, closed, takes the table's name when it holds `records`
// records; false when it does not or the name cannot be given.
bool take_name(const TablePath &work, const TablePath &where, std::int32_t records) {
  // The count is asked of the reopened table itself instead of relying on the writer's counter. It
  // starts at -1, which no number of written records can equal.
  std::int32_t ch = 0, count = -1;
  if (open_table(work, 1, ch, &count) != 0) return false;
  tavcls_(&ch);
  if (count != records) return false;
  std::int32_t st = 0;
  // Only the table name changes: directory and owner are passed once and hold for both names,
  // which works because the work table is made in the target's directory.
  tavrnf_(work.table.data(), where.table.data(), where.dir.data(), where.owner.data(), &st,
          work.table.size(), where.table.size(), where.dir.size(), where.owner.size());
  return st == 0;
}

// Returns 0 on success, -4 for its own failures, or the dialogue's status when that is not 0. Once
// the header has been read, each way out has to end the reader with dbsrie_, except where the
// reader itself reported the failure.
std::int32_t import_dbase(std::string_view dbf, std::string_view table, std::int32_t prompt) {
  constexpr std::string_view kTag = "RDBDTI";
  std::int32_t status = 0;
  dbsrop_(dbf.data(), &status, dbf.size());
  if (status < 0) {
    Message(kTag).text(dbf).error("Error opening dBASE file %1%");
    return -4;
  }
  std::int32_t records = 0, header_len = 0, record_len = 0;
  dbsrhd_(&records, &header_len, &record_len, &status);
  if (status < 0) {
    Message(kTag).text(dbf).error("Error reading dBASE file %1% header");
    return -4;
  }
  // A dBASE header has 32 bytes of general data, 32 bytes for each field and a terminator. Three
  // fields give 32 + 96 + 1 = 129 bytes, and (129 - 32) / 32 = 3, the division dropping the
  // terminator. A header length below 64 gives less than 1 and is refused.
  const std::int32_t fields = (header_len - 32) / 32;
  if (fields < 1 || fields > kMaxFields) {
    dbsrie_();
    Message(kTag).text(dbf).error("Error reading dBASE file %1% header");
    return -4;
  }
  const auto n = static_cast<std::size_t>(fields);
  std::string field_names(n * kFieldName, ' ');
  std::string item_names(n * kItemName, ' ');
  std::vector<Descriptor> defs(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A field the reader does not know leaves the definition as it was: the
    // type 0 put there first tells it.
    defs[i] = Descriptor{0, 0, 0, -1, 0};
    const std::int32_t k = static_cast<std::int32_t>(i);
    char *name = field_names.data() + i * kFieldName;
    // The address of start stands for the whole definition, which the Fortran-style calls see as
    // consecutive integers. Members of Descriptor therefore cannot be reordered or inserted
    // without changing what these calls read and write.
    dbsrim_(&k, name, &defs[i].start, &status, kFieldName);
    if (status < 0 || defs[i].type < 1 || defs[i].type > 6) {
      // After a negative status the reader is not ended again, just as after a failed header read;
      // only a definition refused here for its type leaves that to this function.
      if (status >= 0) dbsrie_();
      Message(kTag).text(dbf).error("Error reading dBASE file %1% field definition");
      return -4;
    }
    chrcas_(name, kFieldName);
    // Each item starts with the name of its field, and the dialogue can then rename it. Without
    // the dialogue these names are used as they are.
    qxb::put_field(item_names.data() + i * kItemName, kItemName, qxb::trim_field(name, kItemName));
  }
  if (prompt == 1) {
    const std::int32_t count = fields;
    // The dialogue edits item_names and defs in place. It runs before any table is made, so on a
    // nonzero status only the reader has to be ended.
    rdbpm4_(field_names.data(), item_names.data(), &defs[0].start, &count, &status, kFieldName,
            kItemName);
    if (status != 0) {
      dbsrie_();
      return status;
    }
  }
  // The table is defined and filled under a work name and takes its name
  // only when it holds every record: a transfer that fails or dies on the
  // way never leaves a table of that name behind.
  const TablePath where(table);
  // The copy keeps directory and owner; only its table name is replaced by a work name.
  TablePath work = where;
  tavtmp_(where.dir.data(), where.owner.data(), work.table.data(), where.dir.size(),
          where.owner.size(), work.table.size());
  std::int32_t ch = 0;
  // The existence test comes first, so that nothing is created when the name is taken. Its -1
  // shares the message chosen below for that case.
  status = table_exists(where) != 0 ? -1 : define_table(work, ch);
  if (status != 0) {
    Message m(kTag);
    m.text(table);
    if (status == -1)
      m.error("TAVO file %1% already exists");
    else if (status == -2)
      m.error("Unable to create TAVO file %1%/&No TAVO directory found");
    else
      m.error("Unable to create TAVO file %1%");
    dbsrie_();
    return -4;
  }
  std::int32_t result = 0;
  std::int32_t written = 0;
  // Starts as the header's count and drops by one for each record passed over. With 10 in the
  // header, 2 passed over and 8 written, both counts are 8 and no notice appears; with only 6
  // written the notice does.
  std::int32_t expected = records;
  for (std::size_t i = 0; i < n && result == 0; ++i) {
    const std::string_view item = qxb::trim_field(item_names.data() + i * kItemName, kItemName);
    Descriptor &d = defs[i];
    // Needed even after the dialogue, because names taken over from the fields, and lines that
    // only rename, have not been checked there.
    if (check_item(item, d.width, d.output_width, d.type, d.decimals) != 0) {
      Message(kTag).text(item).error("Item %1% is not valid");
      result = -4;
      break;
    }
    if (add_item(ch, item, "", d.type, d.width, d.output_width, d.decimals) != 0) {
      Message(kTag).text(item).text(table).error("Unable to add item %1% to TAVO file %2%");
      result = -4;
      break;
    }
    std::array<char, kItemName> name;
    qxb::put_field(name.data(), name.size(), item);
    std::int32_t kind = 0;
    // Looks the item up in the new table, so that the decoding and encoding of records below work
    // from the table's definition and not from the one the reader gave.
    tavexi_(&ch, name.data(), &d.start, &kind, name.size());
  }
  std::vector<char> buffer(kRecordBytes, ' ');
  std::array<char, kValueText> text;
  while (result == 0) {
    // Status -1 means a record to pass over. Other negative values end the loop with result still
    // 0, so the records read so far are kept and a shortfall shows only in the count notice.
    dbsrix_(&record_len, &status);
    if (status == -1) {
      --expected;
      continue;
    }
    if (status < 0) break;
    // Raised before the record is stored because tavput_ takes it as the record number, counted
    // from 1. Records passed over use no number, so the table has no gaps.
    ++written;
    for (std::size_t i = 0; i < n && result == 0; ++i) {
      const std::int32_t k = static_cast<std::int32_t>(i);
      double number = 0;
      // A value comes back either as number or as text, and both are passed on; clearing them for
      // each field keeps the value of the previous one from being carried over.
      qxb::blank_field(text.data(), text.size());
      dbsrid_(&k, &defs[i].start, &number, text.data(), text.size());
      tavenc_(&defs[i].start, &number, text.data(), &kRecordBytes, buffer.data(), &status,
              text.size());
      if (status < 0) {
        const std::string_view item = qxb::trim_field(item_names.data() + i * kItemName, kItemName);
        Message(kTag).text(table).text(item).number(written).error(
            "TAVO encode failed on table %1% for item %2% in record# %3%");
        result = -4;
      }
    }
    if (result != 0) break;
    tavput_(&ch, &written, buffer.data(), &status);
    if (status < 0) {
      Message(kTag).number(written).text(table).error("Failed to write record# %1% to %2%");
      result = -4;
    }
  }
  // Has to come before take_name, which opens the work table again to count its records and then
  // renames it.
  tavcls_(&ch);
  if (result == 0 && !take_name(work, where, written)) {
    Message(kTag).text(table).error("Unable to create TAVO file %1%");
    result = -4;
  }
  if (result != 0) {
    // Only the work table is erased; the wanted name has not been given to anything at this point.
    erase_table(work, 0);
    Message(kTag).text(table).error("TAVO table %1% not created");
  } else {
    if (expected != written)
      Message(kTag).text(dbf).inform(
          "Number of records transfered is incomplete according to the header of %1%");
    Message(kTag).text(dbf).text(table).inform("dBASE table %1% copied to TAVO table %2%");
    Message(kTag).number(fields).number(written).inform("Items: %1%, Records: %2%");
  }
  dbsrie_();
  return result;
}

// ---- rdbitd_ -------------------------------------------------------------------------

std::int32_t export_dbase(std::string_view table, std::string_view dbf, std::int32_t prompt) {
  constexpr std::string_view kTag = "RDBITD";
  // Four characters hold the dot and three letters. The comparison is made in upper case, so
  // ".dbf" and ".DBF" are both accepted, and a name without an extension gets ".dbf" added:
  // "roads" becomes "roads.dbf".
  std::array<char, 4> ext;
  eextsn_(dbf.data(), ext.data(), dbf.size(), ext.size());
  const std::string extension = qxb::upper_copy(qxb::trim_field(ext.data(), ext.size()));
  std::array<char, kDbfPath> out;
  if (extension == ".DBF") {
    qxb::put_field(out.data(), out.size(), dbf);
  } else if (extension.empty()) {
    eextnd_(dbf.data(), ".dbf", out.data(), dbf.size(), 4, out.size());
  } else {
    Message(kTag).error("Output dBASE filename must have the \".dbf\" extension.");
    return -1;
  }

  const TablePath where(table);
  const std::int32_t read_only = 1;
  std::int32_t ch = 0, records = 0, record_len = 0, status = 0;
  tavopn_(where.table.data(), where.dir.data(), where.owner.data(), &read_only, &ch, &records,
          &record_len, &status, where.table.size(), where.dir.size(), where.owner.size());
  if (status != 0) {
    Message(kTag).text(table).error("Unable to open TAVO file %1%");
    return status;
  }
  std::string names(static_cast<std::size_t>(kMaxFields) * kItemName, ' ');
  const std::int32_t maximum = kMaxFields;
  std::int32_t items = 0;
  itmall_(&ch, &maximum, names.data(), &items, kItemName);
  // The count sizes descs and limits the loops over names, so it is held to the 255 slots that
  // exist, and to 0 from below.
  items = std::clamp(items, 0, kMaxFields);
  const std::int32_t kode_items = 4;
  // Asks the table for its full item count, since the list above stops at the maximum and cannot
  // show that more exist.
  if (tavinf2_(&ch, &kode_items) > kMaxFields)
    Message(kTag).warn(
        "Exceeded dBASE maximum number of fields. Only converting the first 255 fields.");

  std::string map_items(static_cast<std::size_t>(kMaxFields) * kItemName, ' ');
  std::string map_fields(static_cast<std::size_t>(kMaxFields) * kFieldName, ' ');
  std::string map_types(static_cast<std::size_t>(kMaxFields) * kItemName, ' ');
  std::vector<std::int32_t> map_widths(kMaxFields, -1), map_decimals(kMaxFields, -1);
  std::int32_t mapped = 0;
  if (prompt == 1 && items >= 1) {
    // The table's own items go in as the list, so the dialogue refuses names the table does not
    // have. No output exists yet, and a dialogue that fails leaves only the table to close.
    rdbpm3_(map_items.data(), map_fields.data(), map_types.data(), map_widths.data(),
            map_decimals.data(), &mapped, &maximum, names.data(), &items, &status, kItemName,
            kFieldName, kItemName, kItemName);
    if (status != 0) {
      tavcls_(&ch);
      return status;
    }
  }

  // The header declares exactly the fields whose descriptors follow.
  dbsirc_(out.data(), &records, &record_len, &items, &status, out.size());
  if (status != 0) {
    if (status == -1)
      Message(kTag).text(dbf).error("Unable to create dBASE datafile %1%");
    else
      Message(kTag).text(dbf).error("Unable to write header to dBASE database %1%");
    tavcls_(&ch);
    return -1;
  }
  // A file whose fields cannot all be defined is given up: the output name
  // keeps the file it had.
  auto fail_definitions = [&] {
    qxf::dbf::abandon_file();
    tavcls_(&ch);
    return -1;
  };
  // Kept for the record loop: element i describes item i and is also the definition of dBASE field
  // i, so the order set here must not change afterwards.
  std::vector<std::array<std::int32_t, 5>> descs(static_cast<std::size_t>(items));
  for (std::int32_t i = 0; i < items; ++i) {
    const char *item_field = names.data() + static_cast<std::size_t>(i) * kItemName;
    const std::string_view item = qxb::trim_field(item_field, kItemName);
    std::array<std::int32_t, 5> &d = descs[static_cast<std::size_t>(i)];
    std::int32_t kind = 0;
    tavex2_(&ch, item_field, d.data(), &kind, kItemName);
    // Tested before anything in d is used, as the definition means something only for an item that
    // was found.
    if (kind < 1) {
      Message(kTag).text(item).text(table).error(
          "Unable to get definition for item %1% in TAVO table %2%.");
      return fail_definitions();
    }
    // Element 1 of a definition is the width, element 2 the type and element 3 the decimals.
    if (d[2] < 1 || d[2] > 6) {
      Message(kTag).text(item).text(table).error(
          "Item %1% in TAVO table %2% is an unsupported item type.");
      return fail_definitions();
    }
    // The table marks an item without decimals by -1, while the field definition is given 0 for
    // it.
    const std::int32_t decimals = d[3] == -1 ? 0 : d[3];
    std::int32_t m = -1;
    for (std::int32_t j = 0; j < mapped && m < 0; ++j)
      if (qxb::trim_field(map_items.data() + static_cast<std::size_t>(j) * kItemName, kItemName) ==
          item)
        m = j;
    std::array<char, kFieldName> field;
    std::array<char, kItemName> type;
    // Blank texts and -1 stand for "nothing asked for", the same marks the dialogue leaves in its
    // entries. An item without a mapping thus looks to dbsirm_ like one whose mapping has no
    // details.
    std::int32_t field_width = -1, field_decimals = -1;
    qxb::blank_field(field.data(), field.size());
    qxb::blank_field(type.data(), type.size());
    if (m >= 0) {
      const auto j = static_cast<std::size_t>(m);
      // Source and target slots have the same size, so copying them whole brings the blank padding
      // along.
      std::memcpy(field.data(), map_fields.data() + j * kFieldName, kFieldName);
      std::memcpy(type.data(), map_types.data() + j * kItemName, kItemName);
      field_width = map_widths[j];
      field_decimals = map_decimals[j];
    }
    const std::string_view requested = qxb::trim_field(field.data(), field.size());
    const std::string_view shown = requested.empty() ? item : requested;
    std::array<char, kDerivedName> derived;
    dbsirm_(item_field, &d[2], &decimals, &d[1], field.data(), type.data(), &field_width,
            &field_decimals, derived.data(), &status, kItemName, field.size(), type.size(),
            derived.size());
    const std::string_view derived_name = qxb::trim_field(derived.data(), derived.size());
    // Negative values give the file up; 1 and 2 only warn, and the field stays defined. The zero
    // case falls to the default.
    switch (status) {
      case -1:
        Message(kTag).text(dbf).error("Unable to write field definition to %1%");
        return fail_definitions();
      case -2:
        Message(kTag)
            .text(shown)
            .text(derived_name)
            .error(
                "Duplicate field names not allowed. /&TAVO item %1% -> dBASE field %2%. /&"
                "Field names must be unique in the first 10 characters.");
        return fail_definitions();
      case -3:
        Message(kTag).error("Exceeded maximum number of fields");
        return fail_definitions();
      case 1:
        Message(kTag).text(item).warn("Character field %1% truncated to 254 characters");
        break;
      case 2:
        Message(kTag).warn(
            "Exceeded maximum dBASE record length of 4000 bytes. /&"
            "Converted file may be unusable by some applications.");
        break;
      default:
        break;
    }
    // The writer fills in this name only when it had to change the one asked for, so blank means
    // there is nothing to report.
    if (!derived_name.empty())
      Message(kTag)
          .text(shown)
          .text(derived_name)
          .inform("TAVO item name %1% modified to dBASE field %2%");
  }
  // Comes after the last field definition and before the first record.
  dbsirt_();

  std::int32_t result = 0;
  std::vector<char> buffer(kRecordBytes, ' ');
  std::array<char, kValueText> text;
  std::int32_t n = 1;
  // Counts from 1 and runs until tavget_ returns a nonzero status, not up to the record count from
  // the opening. For a table of 5 records the sixth read ends the loop with n at 6, which is why n
  // - 1 is reported.
  for (;; ++n) {
    tavget_(&ch, &n, buffer.data(), &status);
    if (status != 0) break;
    for (std::int32_t i = 0; i < items && result == 0; ++i) {
      const std::array<std::int32_t, 5> &d = descs[static_cast<std::size_t>(i)];
      double number = 0;
      tavdec_(buffer.data(), &kRecordBytes, d.data(), &number, text.data(), &status, text.size());
      dbsire_(&i, d.data(), &number, text.data(), &status, text.size());
      if (status != 0) {
        Message(kTag).error("Error encoding data");
        result = status;
      }
    }
    // Leaves before dbsirw_, so a record with a value that could not be encoded is not written in
    // part.
    if (result != 0) break;
    dbsirw_(&status);
    if (status != 0) {
      Message(kTag).error("Unable to insert record into dBASE file");
      result = status;
      break;
    }
  }
  // In the condition that follows, finish_file has to stand first: it must run even when result is
  // already set, and a test of result before it would skip the call. An earlier error code is kept
  // and not replaced by -1.
  tavcls_(&ch);
  // The file takes its name only now; a write that failed keeps the old one.
  if (!qxf::dbf::finish_file() && result == 0) result = -1;
  if (result == 0) {
    Message(kTag).text(table).text(dbf).inform("TAVO table %1% copied to dBASE database %2%");
    Message(kTag).number(items).number(n - 1).inform("Fields: %1%, Records: %2%");
  }
  return result;
}

}  // namespace

void rdbdti_(const char *dbf, const char *table, const int32_t *prompt, int32_t *status,
             size_t dbf_len, size_t table_len) {
  // The failure status is set before the work starts, so a body left early by an exception does
  // not leave the caller's old value standing. The other entry points do the same.
  qxf::entry([&] {
    *status = -4;
    *status =
        import_dbase(qxb::trim_field(dbf, dbf_len), qxb::trim_field(table, table_len), *prompt);
  });
}

void rdbpm4_(const char *field_names, char *item_names, int32_t *definitions, const int32_t *count,
             int32_t *status, size_t field_names_len, size_t item_names_len) {
  // The caller's integers are viewed as an array of Descriptor, so they must be laid out member
  // for member like it, one definition after another. A negative count is treated as 0.
  qxf::entry([&] {
    *status = -1;
    *status = field_dialogue(field_names, field_names_len, item_names, item_names_len,
                             reinterpret_cast<Descriptor *>(definitions), std::max(*count, 0));
  });
}

void rdbitd_(const char *table, const char *dbf, const int32_t *prompt, int32_t *status,
             size_t table_len, size_t dbf_len) {
  qxf::entry([&] {
    *status = -1;
    *status =
        export_dbase(qxb::trim_field(table, table_len), qxb::trim_field(dbf, dbf_len), *prompt);
  });
}

void rdbpm3_(char *item_names, char *field_names, char *field_types, int32_t *field_widths,
             int32_t *decimals, int32_t *count, const int32_t *maximum, const char *item_list,
             const int32_t *item_count, int32_t *status, size_t item_names_len,
             size_t field_names_len, size_t field_types_len, size_t item_list_len) {
  qxf::entry([&] {
    *status = -1;
    // The values must follow the order in which Mapping declares its members; the three lengths
    // are of one type, so swapping two of them would compile unnoticed.
    const Mapping m{item_names,      field_names,     field_types,  item_names_len,
                    field_names_len, field_types_len, field_widths, decimals};
    // Counted in a local, so the caller's count is written only after the dialogue has returned,
    // whatever its status.
    std::int32_t n = 0;
    *status = column_dialogue(m, n, std::max(*maximum, 0), item_list, item_list_len,
                              std::max(*item_count, 0));
    *count = n;
  });
}

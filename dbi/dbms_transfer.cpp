// Table transfers between TAVO and a DBMS: a whole TAVO table into a new
// DBMS table (rdbitr_, optionally after the column-mapping dialogue
// rdbpm1_), a DBMS table or statement into a new TAVO table (rdbrti_,
// optionally after the statement dialogue rdbpm5_ and the item-mapping
// dialogue rdbpm2_), an empty table defined from an item list (rdbcre_)
// and the item or column names of a table, optionally given to an empty
// TAVO table (rdbcpy_).
//
// The DBMS side is reached only through the provider's transfer hooks of
// the call table; without a provider every hook returns at once and
// changes nothing, so each call presets the status it depends on to a
// failure: nothing that a provider did not do is reported as done.  On the
// database "TAVO" the transfers are plain table copies (cpytav_).
//
// SQL composed here from a table name ("select * from <name>") takes only
// a plain identifier (letters, digits, "_", "$", "#", one "." between owner
// and table) or a double-quoted one without an embedded quote; a statement
// the user typed is handed to the provider as it stands.
//
// State: none between calls; each call opens its TAVO channels and its
// provider handle and closes or ends them before it returns.  A TAVO table
// that a call defined and then failed to fill is erased again.  Fixed
// limits: 255 columns or items per transfer, record buffers of 4096 bytes,
// values as a number and a text of 320 characters, statements of 4096
// characters.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "coverage/table_set.hpp"
#include "dbi/transfer_dialogue.hpp"
#include "frame/entry.hpp"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

namespace {

using namespace qxf::dbi;
using Channel = qxf::cov::TableChannel;

// The three parts of a transfer agree on this limit: the name and mapping arrays are sized by it,
// itmall_ is given it as its maximum, and result sets are cut to it. Raising it therefore changes
// buffer sizes as well as the number of columns taken.
constexpr std::int32_t kMaxColumns = 255;    // columns or items of one transfer
constexpr std::int32_t kRecordBytes = 4096;  // TAVO record buffers
constexpr std::size_t kValueText = 320;      // values as text
constexpr std::size_t kDatabase = 32;        // database names
constexpr std::size_t kItemName = 16;
constexpr std::size_t kColumnName = 32;
constexpr std::size_t kColumnType = 32;        // rdbpm1_'s column types
constexpr std::size_t kColumnOptions = 320;    // rdbpm1_'s column options
constexpr std::size_t kMappingOptions = 128;   // rdbpm2_'s mapping options
// Both the size of the statement buffer in from_dbms and the upper bound on what
// statement_dialogue accepts, so a typed statement that passes the dialogue also fits the buffer.
constexpr std::size_t kStatement = 4096;       // statements of rdbrti_
constexpr std::size_t kSelect = 256;           // rdbcpy_'s composed select
constexpr std::size_t kEndWord = 80;           // rdbpm5_ reads END in the first 80 characters
constexpr int kLineWords = 20;                 // words of a mapping line
// The code asks only whether the source has exactly one word, so it is enough to split off a few.
constexpr int kSourceWords = 5;                // words looked at in rdbrti_'s source
constexpr std::int32_t kItemCountKode = 4;     // tavinf_: the table's item count
// Compared before the negative check in the fetch loop; it ends the copy normally, while a
// negative status makes the copy fail.
constexpr std::int32_t kNoMoreRows = 100;      // the provider's end of a result
constexpr std::int32_t kPresetFailure = -1;    // a hook's status before the call
// The trailing blank is part of the text, because the table name is appended directly behind it.
constexpr std::string_view kSelectAll = "select * from ";

// ---- small pieces ------------------------------------------------------------------

// The database name upper-cased in its 32-character field, as the hooks get it.
struct Database {
  // Fixed width with blank padding and no terminating NUL, so the hooks must be given field.size()
  // along with the pointer.
  std::array<char, kDatabase> field;
  explicit Database(std::string_view name) {
    // The name is cut to 32 characters before it is upper-cased. Because of the upper-casing
    // "tavo" and "TAVO" both count as the TAVO database in is_tavo().
    qxb::put_field(field.data(), field.size(), upper(name.substr(0, kDatabase)));
  }
  std::string_view name() const { return qxb::trim_field(field.data(), field.size()); }
  bool is_tavo() const { return name() == "TAVO"; }
};

// A provider's result handle that is ended with the object (idbrie_).
struct Result {
  // Means something only while open is true. The callers pass its address to idbrii_ first and set
  // open after that call has succeeded.
  std::int32_t handle = 0;
  bool open = false;
  Result() = default;
  // Copying is ruled out because two objects with the same handle would both end it in their
  // destructors.
  Result(const Result &) = delete;
  Result &operator=(const Result &) = delete;
  ~Result() { end(); }
  void end() {
    // Clearing open after the call makes a second end() harmless, so a caller may end the result
    // early and still let the destructor run.
    if (open) idbrie_(&handle);
    open = false;
  }
};

// The path for the database "TAVO" in both directions. The status of cpytav_ goes back to the
// caller unchanged, and no message is issued here.
std::int32_t copy_table(std::string_view from, std::string_view to) {
  std::int32_t status = 0;
  cpytav_(from.data(), to.data(), &status, from.size(), to.size());
  return status;
}

// The i-th element (from 0) of an array of text fields.
inline char *at(char *base, std::size_t width, std::int32_t i) {
  // The index is widened before the multiplication, so the offset is computed in size_t. The index
  // must not be negative: a -1 from find_field has to be tested before it gets here.
  return base + static_cast<std::size_t>(i) * width;
}
inline const char *at(const char *base, std::size_t width, std::int32_t i) {
  return base + static_cast<std::size_t>(i) * width;
}
// Reads at most keep characters of an element, even when the caller's array is wider. The view
// points into the array and lives no longer than it does.
inline std::string_view text_at(const char *base, std::size_t width, std::int32_t i,
                                std::size_t keep) {
  return qxb::trim_field(at(base, width, i), std::min(width, keep));
}

// Compares against explicit ranges instead of using the C library's character classes, so the
// locale has no influence on which table names are accepted.
bool identifier_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#';
}

// The test for an empty part is needed because all_of is true for an empty range; without it
// ".ROADS" and "OWNER." would pass as table names.
bool plain_part(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), identifier_char);
}

// A table name that may follow "select * from ": owner.table or table of
// identifier characters, or a double-quoted name without a quote inside.
bool table_identifier(std::string_view s) {
  // The size test keeps a single quote character from serving as both the opening and the closing
  // quote. A pair of quotes with nothing between them is refused by the test on inner.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    const std::string_view inner = s.substr(1, s.size() - 2);
    return !inner.empty() && inner.find('"') == std::string_view::npos;
  }
  // Only the first dot splits the name. For "A.B.C" the second part is "B.C", whose dot is not an
  // identifier character, so a name with two dots is refused.
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return plain_part(s);
  return plain_part(s.substr(0, dot)) && plain_part(s.substr(dot + 1));
}

// ---- rdbitr_ ---------------------------------------------------------------------------

// rdbpm1_'s definitions, owned by the caller (or by rdbitr_).
struct ColumnMapping {
  // Four parallel arrays of fixed-width fields: index k names the same definition in all of them.
  // The widths below are those of one element, not of the whole array.
  char *items, *columns, *types, *options;
  std::size_t item_len, column_len, type_len, options_len;
};

// Fills the mapping arrays from typed lines and leaves the number of definitions in count. The
// callback handles one line: it returns true when the arrays are full and false in all other
// cases, including an item that is not found. An entry is written only after its item name has
// passed the checks.
std::int32_t column_dialogue(const ColumnMapping &m, std::int32_t &count, std::int32_t maximum,
                             const char *item_list, std::size_t list_len, std::int32_t list_count) {
  constexpr std::string_view kTag = "RDBPM1";
  constexpr std::string_view kUsage =
      "Usage: <item_name> {column_name} {column_type} {column_options}";
  count = 0;
  return run_dialogue(
      kTag, "Enter column mapping definitions as:", {kUsage}, kLineWords, true,
      [&](const Line &w, const std::string &item) {
        // With an empty item list there is nothing to check against, and any item name is
        // accepted. Names are compared on their first 16 characters.
        if (list_count > 0 && find_field(item_list, list_len, list_count, item, kItemName) < 0) {
          Message(kTag).text(item).inform("Item %1% not found");
          return false;
        }
        // An item entered a second time finds its earlier slot and overwrites it, so a correction
        // takes no new slot and is possible even when the arrays are full.
        std::int32_t k = find_field(m.items, m.item_len, count, item, kItemName);
        if (k < 0) {
          if (count >= maximum) {
            Message(kTag).error("Too many column definitions entered");
            return true;
          }
          k = count++;
        }
        // "#" stands for the default in each word. For example, "AREA # number(8)" stores item
        // AREA, column AREA because of the "#", and type NUMBER(8). The type is upper-cased, while
        // the options keep the case in which they were typed.
        qxb::put_field(at(m.items, m.item_len, k), m.item_len, item.substr(0, kItemName));
        qxb::put_field(at(m.columns, m.column_len, k), m.column_len, w[1] == "#" ? item : w[1]);
        const bool typed = w.size() > 2 && w[2] != "#";
        qxb::put_field(at(m.types, m.type_len, k), m.type_len, typed ? upper(w[2]) : "");
        // All words from the fourth on form one options text, so options may contain blanks.
        const std::string options = w.rest(3);
        qxb::put_field(at(m.options, m.options_len, k), m.options_len,
                       options == "#" ? std::string() : options);
        return false;
      });
}

// Works in stages: read the item names, ask for the mapping if wanted, describe the columns to the
// provider, create the table, then insert record by record. Failures up to the creation just
// return. Once idbirc_ has succeeded, a failure reported by a hook also drops the new DBMS table.
std::int32_t to_dbms(std::string_view database, std::string_view path, std::string_view dbms_table,
                     std::int32_t mode, std::string_view table_options) {
  constexpr std::string_view kTag = "RDBITR";
  const Database db(database);
  if (db.is_tavo()) return copy_table(path, dbms_table);

  const TablePath where(path);
  Channel table;
  // The channel belongs to the table object. Several returns below rely on that object, since they
  // do not call close() themselves.
  std::int32_t status = open_table(where, 1, table.channel);
  if (status != 0) {
    Message(kTag).text(path).error("Unable to open TAVO file %1%");
    return status;
  }
  std::string names(static_cast<std::size_t>(kMaxColumns) * kItemName, ' ');
  std::int32_t items = 0;
  // This order of names fixes the order of the columns: descs, the calls of idbir2_ and the
  // positions given to idbire_ all follow it.
  itmall_(&table.channel, &kMaxColumns, names.data(), &items, kItemName);
  items = std::clamp(items, 0, kMaxColumns);
  // itmall_ was limited to 255 names, so the real number has to be asked for separately. A table
  // with 300 items gives this warning and is copied with its first 255.
  if (tavinf_(&table.channel, &kItemCountKode) > kMaxColumns)
    Message(kTag).warn("Only converting the first 255 fields.");

  // The arrays are made for the full 255 entries, whatever the table has, because rdbpm1_ is told
  // that maximum. The options alone take 255 * 320 = 81600 bytes.
  const auto slots = static_cast<std::size_t>(kMaxColumns);
  std::string map_items(slots * kItemName, ' '), map_columns(slots * kColumnName, ' '),
      map_types(slots * kColumnType, ' '), map_options(slots * kColumnOptions, ' ');
  std::int32_t mapped = 0;
  // In any other mode mapped stays 0, so the columns are described with blank names, types and
  // options.
  if (mode == 1 && items >= 1) {
    rdbpm1_(map_items.data(), map_columns.data(), map_types.data(), map_options.data(), &mapped,
            &kMaxColumns, names.data(), &items, &status, kItemName, kColumnName, kColumnType,
            kColumnOptions, kItemName);
    // Nothing has been handed to the provider yet, so a dialogue that ends in failure leaves no
    // DBMS table behind.
    if (status != 0) return status;
  }

  std::int32_t ignored = 0;
  // The definition is handed over piecewise and in this order: the table name, one idbir2_ call
  // per column, the table options, and then idbirc_ to create the table.
  idbir1_(dbms_table.data(), &ignored, dbms_table.size());
  std::vector<Descriptor> descs(static_cast<std::size_t>(items));
  // As long as the longest of the three fields, so one blank string can stand in for the column
  // name (32), the type (32) and the options (320).
  const std::string blanks(kColumnOptions, ' ');
  for (std::int32_t i = 0; i < items; ++i) {
    const char *item_field = at(names.data(), kItemName, i);
    const std::string_view item = qxb::trim_field(item_field, kItemName);
    Descriptor &d = descs[static_cast<std::size_t>(i)];
    std::int32_t kind = 0;
    // The descriptor is passed by the address of its first member and is filled as a row of
    // integers. The start member must therefore stay first and the members contiguous.
    tavex2_(&table.channel, item_field, &d.start, &kind, kItemName);
    if (kind < 1) {
      Message(kTag).text(item).text(path).error(
          "Unable to get definition for item %1% in TAVO table %2%.");
      return -1;
    }
    // A single unsupported item stops the transfer. This happens before idbirc_, so there is no
    // table to drop yet.
    if (d.type < 1 || d.type > 6) {
      Message(kTag).text(item).text(path).error(
          "Item %1% in TAVO table %2% is an unsupported item type.");
      return -1;
    }
    const char *column = blanks.data(), *type = blanks.data(), *options = blanks.data();
    // Looked up by item name and not by index, since the user may enter mappings in any order and
    // for some of the items only. An item without a mapping keeps the blank fields.
    if (const std::int32_t j = find_field(map_items.data(), kItemName, mapped, item, kItemName);
        j >= 0) {
      column = at(map_columns.data(), kColumnName, j);
      type = at(map_types.data(), kColumnType, j);
      options = at(map_options.data(), kColumnOptions, j);
    }
    idbir2_(item_field, &d.type, &d.width, &d.decimals, column, type, options, kItemName,
            kColumnName, kColumnType, kColumnOptions);
  }
  idbir3_(table_options.data(), table_options.size());
  status = kPresetFailure;
  idbirc_(db.field.data(), dbms_table.data(), &status, db.field.size(), dbms_table.size());
  if (status != 0) {
    Message(kTag).text(dbms_table).error("Unable to create table %1%.");
    return status;
  }

  // The result of the drop goes to its own variable, so that the callers still return the status
  // of the step that failed and not that of the clean-up.
  auto drop = [&](std::int32_t handle) {
    std::int32_t st = 0;
    idbird_(db.field.data(), dbms_table.data(), &handle, &st, db.field.size(), dbms_table.size());
  };
  std::int32_t handle = 0;
  status = kPresetFailure;
  idbiri_(db.field.data(), dbms_table.data(), &handle, &status, db.field.size(),
          dbms_table.size());
  if (status != 0) {
    Message(kTag).text(dbms_table).error("Unable to open DBMS table %1%");
    // The table exists at this point although it could not be opened. If the hook set no handle,
    // the drop is given 0.
    drop(handle);
    return status;
  }
  std::vector<char> buffer(kRecordBytes, ' ');
  std::array<char, kValueText> text;
  std::int32_t rows = 0;
  // Record numbers start at 1. In a table without records the first read already ends the loop,
  // rows stays 0, and the DBMS table is still completed below.
  for (std::int32_t n = 1;; ++n) {
    tavget_(&table.channel, &n, buffer.data(), &status);
    if (status != 0) break;
    for (std::int32_t i = 0; i < items; ++i) {
      const Descriptor &d = descs[static_cast<std::size_t>(i)];
      double number = 0;
      qxb::blank_field(text.data(), text.size());
      std::int32_t decoded = 0;
      // d.start says where the item lies in the record buffer. The value comes back as a number
      // and as text, and both are handed on together with the descriptor. They are reset for each
      // item so that no value of the previous item carries over.
      tavdec_(buffer.data(), &kRecordBytes, &d.start, &number, text.data(), &decoded, text.size());
      // idbire_ counts columns from 1, unlike idbrim_ and idbrid_ on the reading side, which get
      // an index from 0.
      const std::int32_t position = i + 1;
      idbire_(&handle, &position, &d.start, &number, text.data(), text.size());
    }
    status = kPresetFailure;
    // The idbire_ calls supply the values of one row; this call, made once per record after the
    // last item, inserts it.
    idbirp_(&handle, &status);
    if (status != 0) {
      Message(kTag).error("Unable to insert row into table");
      drop(handle);
      return status;
    }
    // Set only after the insert has succeeded, so the final message counts inserted rows.
    rows = n;
  }
  table.close();
  status = kPresetFailure;
  // The inserts are not reported as a finished copy until this step succeeds; if it fails, the
  // table is dropped like after a failed insert.
  idbirf_(&handle, &status);
  if (status != 0) {
    Message(kTag).error("Unable to insert value into table");
    drop(handle);
    return status;
  }
  Message(kTag).text(path).text(dbms_table).inform("TAVO table %1% copied to DBMS table %2%");
  Message(kTag).number(items).number(rows).inform("Columns: %1%, Rows: %2%");
  return 0;
}

// ---- rdbcre_ ---------------------------------------------------------------------------

struct ItemList {
  // Names, alternates and descs are parallel arrays with at least count elements. They are the
  // caller's memory and are only read here.
  std::int32_t count;
  const char *names, *alternates;
  std::size_t name_len, alternate_len;
  const Descriptor *descs;
};

// Defines a table without writing any record. On TAVO the items are added one at a time to a new
// table; on a DBMS the definition is collected by the idbir hooks and created in one step.
// Failures found here are returned as -1, whatever the underlying status was.
std::int32_t create_empty(std::string_view database, std::string_view table, const ItemList &l) {
  constexpr std::string_view kTag = "RDBCRE";
  const Database db(database);
  if (db.is_tavo()) {
    const TablePath where(table);
    Channel made;
    if (define_table(where, made.channel) != 0) {
      Message(kTag).text(table).error("Unable to create TAVO file %1%");
      return -1;
    }
    for (std::int32_t i = 0; i < l.count; ++i) {
      const Descriptor &d = l.descs[i];
      // Names and alternates are passed without their padding, over their full width as the caller
      // declared it.
      if (add_item(made.channel, text_at(l.names, l.name_len, i, l.name_len),
                   text_at(l.alternates, l.alternate_len, i, l.alternate_len), d.type, d.width,
                   d.output_width, d.decimals) != 0) {
        Message(kTag).text(table).error("Unable to add item to TAVO file %1%");
        // The channel is closed before the table is erased, so that the erasure does not meet a
        // table this call still has open.
        made.close();
        erase_table(where, 1);
        return -1;
      }
    }
    return 0;
  }
  std::int32_t ignored = 0;
  idbir1_(table.data(), &ignored, table.size());
  const std::string blanks(kColumnOptions, ' ');
  for (std::int32_t i = 0; i < l.count; ++i) {
    const Descriptor &d = l.descs[i];
    // A descriptor without decimals carries -1, which is turned into 0 for the provider. The
    // change is made in a local variable because the descriptors belong to the caller.
    const std::int32_t decimals = d.decimals == -1 ? 0 : d.decimals;
    idbir2_(at(l.names, l.name_len, i), &d.type, &d.width, &decimals, blanks.data(),
            blanks.data(), blanks.data(), l.name_len, kColumnName, kColumnType, kColumnOptions);
  }
  // A length of 1 passes a single blank: there are no table options in this call.
  idbir3_(blanks.data(), 1);
  std::int32_t status = kPresetFailure;
  idbirc_(db.field.data(), table.data(), &status, db.field.size(), table.size());
  if (status != 0) {
    Message(kTag).text(table).error("Unable to create DBMS table %1%");
    return -1;
  }
  return 0;
}

// ---- rdbrti_ ---------------------------------------------------------------------------

// rdbpm2_'s arrays, owned by the caller (or by rdbrti_).
struct ItemMapping {
  // The column names are input. Items, options and descs are changed in place, and index k means
  // the same column in all four arrays.
  const char *columns;
  char *items, *options;
  std::size_t column_len, item_len, options_len;
  Descriptor *descs;
};

// Lets the user change the proposed items of a result set column by column. Item names and
// descriptors must already hold usable defaults, because columns that are not mentioned keep them.
// The callback returns false in every case, so neither a wrong line nor the number of lines makes
// it ask for an end.
std::int32_t item_dialogue(const ItemMapping &m, std::int32_t count) {
  constexpr std::string_view kTag = "RDBPM2";
  // The options have no default from the caller, so they are cleared for all columns first; an
  // unmentioned column then has blank options.
  for (std::int32_t i = 0; i < count; ++i)
    qxb::blank_field(at(m.options, m.options_len, i), m.options_len);
  return run_dialogue(
      kTag, "Enter item mapping definitions as:",
      {"Usage: <column_name> {item_name} {item_width} {output_width} {item_type}",
       "       {decimal_places} {options}"},
      kLineWords, false, [&](const Line &w, const std::string &column) {
        // Column names come from the DBMS as it spells them; the word is
        // upper-cased, so they are compared ignoring case.
        std::int32_t k = -1;
        // The loop stops at the first match, so of two columns whose names differ only in case the
        // earlier one is taken.
        for (std::int32_t i = 0; i < count && k < 0; ++i)
          if (qxb::same_text_nocase(text_at(m.columns, m.column_len, i, kColumnName), column))
            k = i;
        if (k < 0) {
          Message(kTag).text(column).error("Column %1% not found");
          return false;
        }
        if (w[1] != "#")
          qxb::put_field(at(m.items, m.item_len, k), std::min(m.item_len, kItemName),
                         upper(w[1]).substr(0, kItemName));
        // A line with just a column and an item name is a pure renaming; the descriptor stays as
        // it was.
        if (w.size() < 3) return false;
        // The numbers and the type are applied to a copy that is stored only when all of them are
        // valid. A line such as "AREA AREA 8 x" therefore leaves the width unchanged too.
        Descriptor d = m.descs[k];
        // A missing word or "#" counts as success and leaves the value alone, so the callers need
        // not test the length of the line themselves.
        auto number = [&](std::size_t i, std::int32_t &value) {
          if (w.size() <= i || w[i] == "#" || integer(w[i], value)) return true;
          Message(kTag).error("Integer value expected");
          return false;
        };
        if (!number(2, d.width) || !number(3, d.output_width)) return false;
        bool decimals_given = true;
        // For "AREA AREA 8 18 F 3" the width becomes 8, the output width 18, the type 6 and the
        // decimals 3. With "C" in place of "F" the decimals become -1 and the 3 is not read.
        if (w.size() > 4 && w[4] != "#") {
          const std::string t = upper(w[4]);
          constexpr std::string_view kWithoutDecimals = "DCIB";
          if (t.size() == 1 && kWithoutDecimals.find(t[0]) != std::string_view::npos) {
            // The type number is the position of the letter in kItemLetters counted from 1, so the
            // order of the letters in that string must not change.
            d.type = static_cast<std::int32_t>(kItemLetters.find(t[0])) + 1;
            d.decimals = -1;
            decimals_given = false;
          } else if (t == "N" || t == "F") {
            d.type = t == "N" ? 4 : 6;
          } else {
            Message(kTag).error("Invalid type - Expected D,C,I,N,B, or F");
            return false;
          }
        }
        if (decimals_given && !number(5, d.decimals)) return false;
        m.descs[k] = d;
        // Reached only when the descriptor was valid. A seventh word beginning with BLOBLOC is
        // stored with everything after it. Any other word needs an eighth one, which is stored
        // behind "BLOBL "; without it the options remain blank.
        if (w.size() > 6 && w[6] != "#") {
          char *options = at(m.options, m.options_len, k);
          if (upper(w[6]).rfind("BLOBLOC", 0) == 0)
            qxb::put_field(options, m.options_len, w.rest(6));
          else if (w.size() > 7)
            qxb::put_field(options, m.options_len, "BLOBL " + w[7]);
        }
        return false;
      });
}

// Collects a statement over several lines until END, or until a blank line or end of input is
// confirmed. END accepts the text at once, without a question. The result is 0 for a statement to
// be used and -1 for one that was rejected or too long.
std::int32_t statement_dialogue(char *statement, std::size_t statement_len) {
  constexpr std::string_view kTag = "RDBPM5";
  show(kTag, "");
  show(kTag, "Enter DBMS specific command.  (Enter \"END\" or a blank line when finished.)");
  // The blanks are more than padding: the lines are copied in with gaps between them, and these
  // gaps must read as blanks.
  qxb::blank_field(statement, statement_len);
  // The caller's buffer may be shorter than 4096 characters, so the smaller of the two sizes is
  // the bound for the copy below.
  const std::size_t limit = std::min(statement_len, kStatement);
  std::size_t position = 0;  // where the next line goes, from 0
  std::string line(kLine, ' ');
  for (;;) {
    amlprm_("> ", 2);
    qxb::blank_field(line.data(), line.size());
    std::int32_t eof = 0;
    rdline_(line.data(), &eof, line.size());
    const std::string_view typed = qxb::trim_field(line.data(), line.size());
    // End of input is treated like a blank line. Answering no to the first question continues at
    // the same position, so the lines entered so far are kept.
    if (qxb::is_true(eof) || qxb::trim_both(typed).empty()) {
      if (!yes("Are you done entering the statement")) continue;
      if (yes("Do you wish to use this statement")) return 0;
      Message(kTag).error("*** No statement entered ***");
      return -1;
    }
    // Blanks around the word and its case do not matter. Text that follows END within the first 80
    // characters makes the line part of the statement.
    if (upper(qxb::trim_both(typed.substr(0, std::min(typed.size(), kEndWord)))) == "END")
      return 0;
    // With a limit of 4096 and position 4090 a line of 6 characters still fits, and one of 7 is
    // refused. The check must precede the memcpy, which has no bound of its own.
    if (position + typed.size() > limit) {
      Message(kTag).error("** A statement cannot be longer than 4096 characters. **");
      return -1;
    }
    std::memcpy(statement + position, typed.data(), typed.size());
    // The extra 1 leaves a blank between two lines. "select *" fills positions 0 to 7 and the next
    // line starts at 9, so the last word of one line and the first of the next do not run
    // together.
    position += typed.size() + 1;
  }
}

// The statement rdbrti_ runs for its source argument; false (with the
// failure's status in status) when there is none to run.
bool source_statement(std::string_view source, std::array<char, kStatement> &statement,
                      std::int32_t &status) {
  // Cleared before any branch, so the statement is blank-padded whichever way it is filled.
  qxb::blank_field(statement.data(), statement.size());
  std::array<std::int32_t, kSourceWords> first{}, last{};
  std::int32_t words = 0, split = 0;
  const std::int32_t limit = kSourceWords;
  chrtkn_(source.data(), &limit, first.data(), last.data(), &words, &split, source.size());
  const std::string_view text = qxb::trim_both(source);
  // Judged by the first and last non-blank text of the argument as a whole, of which only the
  // opening character is looked at. It therefore applies to a single word as well as to several.
  const bool quoted = !text.empty() && (text.front() == '\'' || text.front() == '"');
  auto unquote = [&] {
    std::int32_t length = 0;
    chrunq_(source.data(), statement.data(), &length, source.size(), statement.size());
  };
  // One word can mean three things, tested in this order: SELECT alone starts the dialogue, quoted
  // text is a statement, and anything else is a table name. A double-quoted word is thus run as a
  // statement and not looked up as a table.
  if (words == 1) {
    // first and last are positions counted from 1, both inclusive. A word in positions 3 to 8
    // becomes substr(2, 6).
    std::string word(source.substr(static_cast<std::size_t>(first[0] - 1),
                                   static_cast<std::size_t>(last[0] - first[0] + 1)));
    std::string converted = word;
    chrfcs_(converted.data(), converted.size());
    if (converted == "SELECT") {
      rdbpm5_(statement.data(), &status, statement.size());
      // Whatever failure the dialogue reports is passed on as -1, which sets it apart from the -4
      // of the DBMS and TAVO failures.
      if (status != 0) status = -1;
      return status == 0;
    }
    if (quoted) {
      unquote();
      return true;
    }
    const std::string composed = std::string(kSelectAll) + word;
    qxb::put_field(statement.data(), statement.size(), composed);
    // The composed text is built before the check so that the message can show it. Returning false
    // keeps it from being run: "ROADS;X" is refused because of the semicolon.
    if (!table_identifier(word)) {
      Message("RDBRTI").text(composed).error("DBMS failed to execute statement: %1%.");
      status = -4;
      return false;
    }
    return true;
  }
  if (quoted)
    unquote();
  else
    qxb::put_field(statement.data(), statement.size(), source);
  return true;
}

// Runs the statement, proposes one item per result column, defines the TAVO table and then copies
// row by row. Before the table is defined, failures return directly and the Result object ends the
// handle. After that, failures are kept in outcome, so that all of them pass through the same
// closing and erasing at the end.
std::int32_t from_dbms(std::string_view database, std::string_view source, std::string_view path,
                       std::int32_t mode) {
  constexpr std::string_view kTag = "RDBRTI";
  const Database db(database);
  if (db.is_tavo()) return copy_table(source, path);

  std::array<char, kStatement> statement;
  std::int32_t status = 0;
  if (!source_statement(source, statement, status)) return status;
  // Used in messages only; the hook receives the whole padded buffer.
  const std::string_view sql = qxb::trim_field(statement.data(), statement.size());

  Result result;
  std::int32_t columns = 0;
  status = 0;
  // The column count starts at 0, so if the hook leaves it and the status untouched, the test for
  // zero columns below reports the failure.
  idbrii_(db.field.data(), statement.data(), &columns, &result.handle, &status, db.field.size(),
          statement.size());
  if (status < 0) {
    Message(kTag).text(sql).error("DBMS failed to execute statement: %1%.");
    return -4;
  }
  // Set only now, because a statement that failed has no result to end. From here on every return
  // ends it through the destructor.
  result.open = true;
  if (columns < 1) {
    Message(kTag).error("Zero accessible columns in result set.");
    return -4;
  }
  // Lowering columns is enough to leave the rest out, since all later arrays and loops use it. A
  // result of 300 columns is copied with its first 255.
  if (columns > kMaxColumns) {
    columns = kMaxColumns;
    Message(kTag)
        .number(kMaxColumns)
        .error("Too many columns in result set.  Converting only the first %1% columns");
  }
  const auto n = static_cast<std::size_t>(columns);
  std::string column_names(n * kColumnName, ' '), item_names(n * kItemName, ' '),
      options(n * kMappingOptions, ' ');
  std::vector<Descriptor> descs(n);
  for (std::int32_t c = 1; c <= columns; ++c) {
    const std::int32_t index = c - 1;
    Descriptor &d = descs[static_cast<std::size_t>(index)];
    // The fallback for whatever the hook leaves unset: no width and no type, and -1 for no
    // decimals.
    d = Descriptor{0, 0, 0, -1, 0};
    char *name = at(column_names.data(), kColumnName, index);
    idbrim_(&result.handle, &index, name, &d.start, kColumnName);
    // Until the item exists in the TAVO table, start holds the column number from 1. It must be
    // set after idbrim_, which receives the same member. tavexi_ later replaces it with the item's
    // place in the record.
    d.start = c;
    // Zero decimals are first treated as none, because the type may still change in the dialogue.
    // After it, types 4 (N) and 6 (F) get the 0 back, while the other types keep -1.
    if (d.decimals == 0) d.decimals = -1;
    // The proposed item name is the first 16 characters of the column name in upper case:
    // customer_address_line becomes CUSTOMER_ADDRESS.
    qxb::put_field(at(item_names.data(), kItemName, index), kItemName,
                   upper(qxb::trim_field(name, kItemName)));
  }
  // The dialogue comes before define_table, so giving up in it leaves no TAVO table to remove.
  if (mode == 1) {
    rdbpm2_(column_names.data(), item_names.data(), &descs[0].start, options.data(), &columns,
            &status, kColumnName, kItemName, kMappingOptions);
    if (status != 0) return status;
  }

  const TablePath where(path);
  Channel table;
  status = define_table(where, table.channel);
  // Nothing is erased here, as a table that already exists was not made by this call and must
  // stay.
  if (status != 0) {
    Message(kTag).text(path).error(status == -1 ? "TAVO file %1% already exists"
                                                : "Unable to create TAVO file %1%");
    return -4;
  }
  std::int32_t outcome = 0;
  for (std::int32_t index = 0; index < columns && outcome == 0; ++index) {
    Descriptor &d = descs[static_cast<std::size_t>(index)];
    std::int32_t ignored = 0;
    // Must come before the item is added and looked up again, while the descriptor still carries
    // the column number and the mapped values.
    idbsmi_(&result.handle, &index, &d.start, at(options.data(), kMappingOptions, index), &ignored,
            kMappingOptions);
    if ((d.type == 4 || d.type == 6) && d.decimals == -1) d.decimals = 0;
    const char *item_field = at(item_names.data(), kItemName, index);
    const std::string_view item = qxb::trim_field(item_field, kItemName);
    if (add_item(table.channel, item, "", d.type, d.width, d.output_width, d.decimals) != 0) {
      Message(kTag).text(item).text(path).error("Unable to add item %1% to TAVO file %2%");
      outcome = -4;
      break;
    }
    std::int32_t kind = 0;
    // Reads the definition back from the table. The start it supplies is what tavenc_ needs to
    // place the value in the record buffer.
    tavexi_(&table.channel, item_field, &d.start, &kind, kItemName);
  }
  std::vector<char> buffer(kRecordBytes, ' ');
  std::array<char, kValueText> text;
  std::int32_t rows = 0;
  while (outcome == 0) {
    status = kPresetFailure;
    idbrix_(&result.handle, &status);
    // Tested before the sign, since 100 is a normal end. An empty result ends here at once and
    // gives a TAVO table with items but no records.
    if (status == kNoMoreRows) break;
    if (status < 0) {
      Message(kTag).error("DBMS fetch failed");
      outcome = -4;
      break;
    }
    // Counted before encoding, because the number serves both as the record number for tavput_,
    // from 1, and as the row number in the messages.
    ++rows;
    for (std::int32_t index = 0; index < columns && outcome == 0; ++index) {
      const Descriptor &d = descs[static_cast<std::size_t>(index)];
      double number = 0;
      qxb::blank_field(text.data(), text.size());
      idbrid_(&result.handle, &index, &d.start, &number, text.data(), text.size());
      // All items of the row are encoded into the one buffer before it is written. A value that
      // cannot be encoded stops the whole copy, so no partly filled record is written.
      tavenc_(&d.start, &number, text.data(), &kRecordBytes, buffer.data(), &status, text.size());
      if (status < 0) {
        Message(kTag)
            .text(path)
            .text(text_at(item_names.data(), kItemName, index, kItemName))
            .number(rows)
            .error("TAVO encode failed on table %1% for column %2% in row# %3%");
        outcome = -4;
      }
    }
    if (outcome != 0) break;
    tavput_(&table.channel, &rows, buffer.data(), &status);
    if (status < 0) {
      Message(kTag).text(path).number(rows).error("TAVO put on table %1% failed on row# %2%");
      outcome = -4;
    }
  }
  // Closed on both paths: before the erasure after a failure, and before the copy is reported as
  // done after success.
  table.close();
  if (outcome != 0) {
    erase_table(where, 0);
    Message(kTag).text(path).error("TAVO table %1% not created");
    return outcome;
  }
  Message(kTag).text(path).inform("DBMS table copied to TAVO table %1%");
  Message(kTag).number(columns).number(rows).inform("Items: %1%, Records: %2%");
  return 0;
}

// ---- rdbcpy_ ---------------------------------------------------------------------------

struct NameList {
  // count points into the caller's memory and is written during the work, so it holds a usable
  // number even when a later step fails. The names array must have room for maximum elements of
  // the given width.
  char *names;
  std::size_t width;
  std::int32_t maximum;
  std::int32_t *count;
};

// Prepares the target first, if there is one, and then lists the source. The names go to the
// caller in any case, and with a target each one is also added there as an item. As the target
// comes first, failures on the source side must go through give_up, which removes a target made
// here.
std::int32_t copy_names(std::string_view database, std::string_view table,
                        std::string_view target, const NameList &out) {
  constexpr std::string_view kTag = "RDBCPY";
  const Database db(database);
  *out.count = 0;
  // A negative maximum is treated as 0, which also keeps the clamp of the item count below valid.
  const std::int32_t maximum = std::max(out.maximum, 0);
  const bool has_target = !qxb::trim_both(target).empty();
  const TablePath to(target);
  Channel dest;
  bool made = false;
  if (has_target) {
    if (table_exists(to) != 0) {
      // Items added to a table that holds records would misalign every
      // record, so only an empty existing target is taken.
      std::int32_t records = 0;
      // The existing table is opened in order to learn its record count. One that can be opened
      // but is not empty is closed again and left as it was.
      if (open_table(to, 3, dest.channel, &records) != 0 || records > 0) {
        dest.close();
        Message(kTag).text(target).error("** Unable to open %1% **");
        return -1;
      }
    } else {
      if (define_table(to, dest.channel) != 0) {
        Message(kTag).text(target).error("Unable to open TAVO file %1%");
        return -1;
      }
      // Decides what a later failure may do: a table made here may be erased, one that was there
      // before is only closed.
      made = true;
    }
  }
  auto give_up = [&] {
    dest.close();
    if (made) {
      erase_table(to, 0);
      Message(kTag).text(target).error("TAVO table %1% not created");
    }
    return -1;
  };
  // The alternate name is left blank. A true result means that the item is in the target.
  auto added = [&](std::string_view name, const Descriptor &d) {
    return add_item(dest.channel, name, "", d.type, d.width, d.output_width, d.decimals) == 0;
  };
  // Only a target this call defined is given up when an item is not added.
  auto add_failed = [&] {
    Message(kTag).text(target).error("Unable to add item to TAVO file %1%");
    return give_up();
  };

  if (db.is_tavo()) {
    const TablePath from(table);
    Channel source;
    if (open_table(from, 1, source.channel) != 0) {
      Message(kTag).text(table).error("** Unable to open %1% **");
      return give_up();
    }
    std::int32_t n = 0;
    itmall_(&source.channel, &maximum, out.names, &n, out.width);
    // The count limits how far the names are read in the loop below, so it is kept within what the
    // caller's array can hold.
    n = std::clamp(n, 0, maximum);
    *out.count = n;
    if (!has_target) return 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const char *name = at(out.names, out.width, i);
      Descriptor d{};
      std::int32_t kind = 0;
      tavex2_(&source.channel, name, &d.start, &kind, out.width);
      // With an existing target a missing definition or a refused item is passed over and the loop
      // goes on. With a new target the same event ends the call. The kind is tested first, so an
      // item without a definition is never added.
      if ((kind >= 1 && added(qxb::trim_field(name, out.width), d)) || !made) continue;
      // The source is closed before the target is given up, so both channels are closed by the
      // time of the erasure.
      source.close();
      return add_failed();
    }
    return 0;
  }

  const std::string_view name = qxb::trim_both(table);
  // Checked before the name is put into the statement, as it may come with any characters. Names
  // such as OWNER.ROADS pass; one with a blank inside passes only in double quotes.
  if (!table_identifier(name)) {
    Message(kTag).text(name).error("DBMS select on table %1% failed");
    return give_up();
  }
  std::array<char, kSelect> statement;
  qxb::put_field(statement.data(), statement.size(), std::string(kSelectAll) + std::string(name));
  Result result;
  std::int32_t columns = 0, status = 0;
  idbrii_(db.field.data(), statement.data(), &columns, &result.handle, &status, db.field.size(),
          statement.size());
  if (status < 0) {
    Message(kTag).text(name).error("DBMS select on table %1% failed");
    return give_up();
  }
  result.open = true;
  // A maximum of 0 or a result without columns returns 0 with the count still 0. The result is
  // opened only for its column descriptions; no row is fetched.
  const std::int32_t n = std::min(maximum, columns);
  if (n < 1) return 0;
  *out.count = n;
  for (std::int32_t index = 0; index < n; ++index) {
    std::array<char, kColumnName> column;
    qxb::blank_field(column.data(), column.size());
    Descriptor d{0, 0, 0, -1, 0};
    idbrim_(&result.handle, &index, column.data(), &d.start, column.size());
    const std::string_view column_name = qxb::trim_field(column.data(), column.size());
    // The caller's element may be narrower than 32 characters, so the name is fitted to its width,
    // while the target below is given the full column name.
    qxb::put_field(at(out.names, out.width, index), out.width, column_name);
    if (!has_target) continue;
    // Brings a description with zero decimals to the same -1 that stands for no decimals in the
    // default above.
    if (d.decimals == 0) d.decimals = -1;
    if (!added(column_name, d) && made) {
      // Ended explicitly so that the provider's result is gone before the target is closed and
      // erased; the destructor then finds nothing left to do.
      result.end();
      return add_failed();
    }
  }
  return 0;
}

}  // namespace

void rdbitr_(const char *database, const char *table, const char *dbms_table, const int32_t *mode,
             const char *options, int32_t *status, size_t database_len, size_t table_len,
             size_t dbms_table_len, size_t options_len) {
  // The failure is stored first, so if the work is left by an exception the assignment does not
  // happen and the caller still sees -1. The table options go through with their padding, unlike
  // the names.
  qxf::entry([&] {
    *status = -1;
    *status = to_dbms(qxb::trim_field(database, database_len), qxb::trim_field(table, table_len),
                      qxb::trim_field(dbms_table, dbms_table_len), *mode,
                      std::string_view(options, options_len));
  });
}

void rdbpm1_(char *item_names, char *column_names, char *column_types, char *column_options,
             int32_t *count, const int32_t *maximum, const char *table_items,
             const int32_t *item_count, int32_t *status, size_t item_names_len,
             size_t column_names_len, size_t column_types_len, size_t column_options_len,
             size_t table_items_len) {
  qxf::entry([&] {
    *status = -1;
    const ColumnMapping m{item_names,     column_names,     column_types,     column_options,
                          item_names_len, column_names_len, column_types_len, column_options_len};
    // Counted in a local variable, so the caller's count is written only when the dialogue has
    // returned normally.
    std::int32_t n = 0;
    *status = column_dialogue(m, n, std::clamp(*maximum, 0, kMaxColumns), table_items,
                              table_items_len, std::max(*item_count, 0));
    *count = n;
  });
}

void rdbcre_(const char *database, const char *table, const int32_t *count, const char *names,
             const char *alternates, const int32_t *descriptors, int32_t *status,
             size_t database_len, size_t table_len, size_t names_len, size_t alternates_len) {
  qxf::entry([&] {
    *status = -1;
    // A negative count is taken as an empty list. The integer array is read as consecutive
    // descriptors, so it must hold a complete one for each item.
    const ItemList l{std::max(*count, 0), names,          alternates, names_len,
                     alternates_len,      reinterpret_cast<const Descriptor *>(descriptors)};
    *status = create_empty(qxb::trim_field(database, database_len),
                           qxb::trim_field(table, table_len), l);
  });
}

void rdbrti_(const char *database, const char *source, const char *table, const int32_t *mode,
             int32_t *status, size_t database_len, size_t source_len, size_t table_len) {
  // The preset here is -4, the status from_dbms uses for its own failures. The source is passed
  // untrimmed because source_statement splits and unquotes it itself.
  qxf::entry([&] {
    *status = -4;
    *status = from_dbms(qxb::trim_field(database, database_len),
                        std::string_view(source, source_len), qxb::trim_field(table, table_len),
                        *mode);
  });
}

void rdbpm2_(const char *column_names, char *item_names, int32_t *descriptors, char *options,
             const int32_t *count, int32_t *status, size_t column_names_len,
             size_t item_names_len, size_t options_len) {
  qxf::entry([&] {
    *status = -1;
    // The descriptors are a view of the caller's integer array, so accepted changes are visible to
    // the caller at once, even if a later line is wrong.
    const ItemMapping m{column_names,     item_names,     options,
                        column_names_len, item_names_len, options_len,
                        reinterpret_cast<Descriptor *>(descriptors)};
    *status = item_dialogue(m, std::max(*count, 0));
  });
}

void rdbpm5_(char *statement, int32_t *status, size_t statement_len) {
  qxf::entry([&] {
    *status = -1;
    *status = statement_dialogue(statement, statement_len);
  });
}

void rdbcpy_(const char *database, const char *table, const char *target, const int32_t *maximum,
             char *names, int32_t *count, int32_t *status, size_t database_len, size_t table_len,
             size_t target_len, size_t names_len) {
  qxf::entry([&] {
    *status = -1;
    // The count is passed as a pointer and not copied back at the end, because copy_names sets it
    // to 0 at the start and to the number of names before it adds items.
    const NameList out{names, names_len, *maximum, count};
    *status = copy_names(qxb::trim_field(database, database_len),
                         qxb::trim_field(table, table_len), qxb::trim_field(target, target_len),
                         out);
  });
}

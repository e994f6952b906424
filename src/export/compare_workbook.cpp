/*
 * Writes one company's comparison as an xlsx workbook through libxlsxwriter and supplies the title
 * row shared with the text file. write_compare_workbook creates an empty temporary beside the
 * target, lets the library build the workbook over it in constant-memory mode, then renames it
 * onto the target. Every failure removes the temporary and returns a reason in why. The sheet of
 * differences takes its columns from compare_titles and its cell formats from each row's kind and
 * decimals; the totals sheet reads CompanySheet in named_totals order.
 */
#include "export/compare_workbook.h"

#include <xlsxwriter.h>

#include <cstdio>

#include "export/xlsx_workbook.h"
#include "foundation/cp1252.h"
#include "foundation/platform.h"
#include "foundation/safe_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Columns 6 to 9 hold the before, after, difference and percent values; they are written as
// numbers and get a fixed width argument.
constexpr int kFirstValueColumn = 6;  // the value of the month checked against

// Five decimals for values kept at 5 decimals, two for any other count.
const char* number_mask(int decimals) {
  return decimals == 5 ? "0.00000" : "0.00";
}

}  // namespace

// Eleven titles, in the order used by the text rows and the sheet columns; the two value titles
// carry the months, for example "VALORE 02/2026".
std::vector<std::string> compare_titles(const CompareOptions& opts) {
  return {"DITTA",      "CODICE",       "NOMINATIVO",          "CODICE VOCE",
          "VOCE",       "COLONNA",      "VALORE " + opts.with, "VALORE " + opts.payslip,
          "DIFFERENZA", "VARIAZIONE %", "TIPO DIFFERENZA"};
}

bool write_compare_workbook(const fs::path& path, const CompareOptions& opts,
                            const std::vector<CompareRow>& rows, const CompanySheet& company,
                            std::string& why) {
  const fs::path folder = path.parent_path();
  const fs::path temp = folder / temporary_name_for(path.filename().string());
  // Created new, never through a link: the library then writes over this file.
  std::FILE* placeholder = create_new_file(temp);
  if (placeholder == nullptr) {
    why = "impossibile creare il file temporaneo";
    return false;
  }
  std::fclose(placeholder);
  std::string tmpdir = folder.string();
  // Constant-memory mode writes rows through temporary files; tmpdir places them in the target's
  // folder, and the rows of each sheet are written in ascending order as that mode expects.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = tmpdir.data();
  lxw_workbook* book = workbook_new_opt(platform::utf8_name(temp).c_str(), &options);
  if (book == nullptr) {
    platform::remove_file(temp);
    why = "memoria insufficiente per la cartella di lavoro";
    return false;
  }
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  // Index 0 formats two decimals and index 1 five; the highlighted copies add the fill used for
  // rows over the threshold.
  lxw_format* amounts[2] = {workbook_add_format(book), workbook_add_format(book)};
  lxw_format* highlighted[2] = {workbook_add_format(book), workbook_add_format(book)};
  lxw_format* highlighted_text = workbook_add_format(book);
  for (int k = 0; k < 2; ++k) {
    format_set_num_format(amounts[k], number_mask(k == 0 ? 2 : 5));
    format_set_num_format(highlighted[k], number_mask(k == 0 ? 2 : 5));
    format_set_bg_color(highlighted[k], 0xFFC7CE);
  }
  format_set_bg_color(highlighted_text, 0xFFC7CE);

  lxw_worksheet* sheet = workbook_add_worksheet(book, "Differenze");
  lxw_worksheet* totals = workbook_add_worksheet(book, "Totali");
  const std::vector<std::string> titles = compare_titles(opts);
  std::vector<std::size_t> widest(titles.size(), 0);
  for (std::size_t c = 0; c < titles.size(); ++c) {
    const std::string t = cp1252_to_utf8(titles[c]);
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), t.c_str(), bold);
    widest[c] = t.size();
  }
  lxw_row_t r = 1;
  for (const CompareRow& row : rows) {
    const bool over = row.d.kind == KindOfDifference::kOltreSoglia;
    lxw_format* text_format = over ? highlighted_text : nullptr;
    // Amount columns follow the row's decimals, but the percentage always uses the two-decimal
    // format.
    lxw_format* number_format = (over ? highlighted : amounts)[row.d.decimals == 5 ? 1 : 0];
    lxw_format* percent_format = (over ? highlighted : amounts)[0];
    const std::string texts[] = {row.company,     row.code,   row.name,
                                 row.d.item_code, row.d.item, row.d.column};
    for (int c = 0; c < 6; ++c) {
      const std::string t = cp1252_to_utf8(texts[c]);
      worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), t.c_str(), text_format);
      widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], t.size());
    }
    // An absent value leaves the cell unwritten, except on a highlighted row, where a blank cell
    // carries the fill so that the band has no gaps.
    auto number = [&](int c, const std::optional<double>& v, lxw_format* f) {
      if (v) {
        worksheet_write_number(sheet, r, static_cast<lxw_col_t>(c), *v, f);
      } else if (text_format) {
        worksheet_write_blank(sheet, r, static_cast<lxw_col_t>(c), text_format);
      }
    };
    number(kFirstValueColumn, row.d.before, number_format);
    number(kFirstValueColumn + 1, row.d.after, number_format);
    number(kFirstValueColumn + 2,
           row.d.before || row.d.after ? std::optional<double>(row.d.change()) : std::nullopt,
           number_format);
    number(kFirstValueColumn + 3, row.d.percent(), percent_format);
    worksheet_write_string(sheet, r, 10, difference_text(row.d.kind), text_format);
    ++r;
  }
  for (std::size_t c = 0; c < titles.size(); ++c)
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         column_width(widest[c], c >= 6 && c <= 9 ? 12 : widest[c]), nullptr);
  worksheet_freeze_panes(sheet, 1, 0);
  // The filter spans the title row to the last row written; with no differences, r - 1 is 0 and
  // the filter covers the titles alone.
  worksheet_autofilter(sheet, 0, 0, r - 1, static_cast<lxw_col_t>(titles.size() - 1));

  // The company's totals, both months side by side.
  const std::string heading = cp1252_to_utf8("Ditta " + company.company + " " + company.name);
  worksheet_write_string(totals, 0, 0, heading.c_str(), bold);
  worksheet_write_string(totals, 1, 0, "TOTALE", bold);
  worksheet_write_string(totals, 1, 1, ("MESE " + opts.with).c_str(), bold);
  worksheet_write_string(totals, 1, 2, ("MESE " + opts.payslip).c_str(), bold);
  worksheet_write_string(totals, 1, 3, "DIFFERENZA", bold);
  worksheet_write_string(totals, 2, 0, "CEDOLINI", nullptr);
  for (int m = 0; m < 2; ++m)
    worksheet_write_number(totals, 2, static_cast<lxw_col_t>(1 + m),
                           static_cast<double>(company.head_count[m]), nullptr);
  // The month checked minus the month checked against: 12 and 14 payslips give 2.
  worksheet_write_number(
      totals, 2, 3, static_cast<double>(company.head_count[1] - company.head_count[0]), nullptr);
  const auto& names = named_totals();
  for (std::size_t k = 0; k < names.size(); ++k) {
    const auto row = static_cast<lxw_row_t>(3 + k);
    worksheet_write_string(totals, row, 0, names[k].name, nullptr);
    double v[2] = {0, 0};
    for (int m = 0; m < 2; ++m) {
      // A total missing from a shorter vector counts as 0. Both values are rounded to cents before
      // the difference is taken, so the difference column matches the values shown.
      v[m] = rounded(k < company.totals[m].size() ? company.totals[m][k] : 0, 2);
      worksheet_write_number(totals, row, static_cast<lxw_col_t>(1 + m), v[m], amounts[0]);
    }
    worksheet_write_number(totals, row, 3, rounded(v[1] - v[0], 2), amounts[0]);
  }
  worksheet_set_column(totals, 0, 0, 36, nullptr);
  worksheet_set_column(totals, 1, 3, 16, nullptr);
  worksheet_freeze_panes(totals, 2, 1);

  // The temporary is renamed onto the target only after a successful close, so a failed write
  // leaves nothing at path.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    platform::remove_file(temp);
    why = lxw_strerror(closed);
    return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    platform::remove_file(temp);
    why = ec.message();
    return false;
  }
  return true;
}

}  // namespace mbc

// Prints every user table of an Access file as read by mdb-reader, an
// implementation independent of libmdb, for the tests that check the Access files
// they write. One line per table ("T<TAB>name<TAB>column<TAB>column...") followed
// by one line per row ("R<TAB>cell<TAB>cell..."); a NULL cell is \N, and
// backslash, tab, CR and LF inside a value are written \\, \t, \r and \n. Text is
// UTF-8; numbers are as JavaScript prints them; dates "YYYY-MM-DD HH:MM:SS" (UTC, the
// reader's own decoding); binary values upper-case hexadecimal. Given several files, each
// one's lines follow a line "F<TAB>file", and a file it cannot read gives "E<TAB>reason".
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error("usage: node dump_mdb.mjs FILE...");
  process.exit(2);
}
const text = (v) =>
  v instanceof Date
    ? v.toISOString().slice(0, 19).replace("T", " ")
    : Buffer.isBuffer(v)
      ? v.toString("hex").toUpperCase()
      : String(v);
const escape = (v) =>
  v === null || v === undefined
    ? "\\N"
    : text(v).replace(/[\\\t\r\n]/g, (c) => ({ "\\": "\\\\", "\t": "\\t", "\r": "\\r", "\n": "\\n" })[c]);
const lines = [];
for (const file of files) {
  if (files.length > 1) lines.push(["F", file].join("\t"));
  try {
    const reader = new MDBReader(readFileSync(file));
    for (const name of reader.getTableNames()) {
      const table = reader.getTable(name);
      const columns = table.getColumnNames();
      lines.push(["T", name, ...columns].map((v, i) => (i === 0 ? v : escape(v))).join("\t"));
      for (const row of table.getData()) lines.push(["R", ...columns.map((c) => escape(row[c]))].join("\t"));
    }
  } catch (e) {
    if (files.length === 1) throw e;
    lines.push(["E", escape(String(e && e.message))].join("\t"));
  }
}
process.stdout.write(lines.join("\n") + "\n");

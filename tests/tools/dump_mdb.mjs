// Prints every user table of an Access file as JSON, read with mdb-reader (an
// implementation independent of libmdb): {"TABLE": {"columns": [...], "rows":
// [[...], ...]}}. Values: text as is, numbers as JavaScript prints them, null as
// null. Used by the tests to check the Access files they write.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const file = process.argv[2];
if (!file) {
  console.error("usage: node dump_mdb.mjs FILE");
  process.exit(2);
}
const reader = new MDBReader(readFileSync(file));
const out = {};
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  const columns = table.getColumnNames();
  const rows = table.getData().map((r) =>
    columns.map((c) => (r[c] === null || r[c] === undefined ? null : String(r[c]))));
  out[name] = { columns, rows };
}
process.stdout.write(JSON.stringify(out));

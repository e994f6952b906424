#pragma once
// The numbers of the suite's archive files this program reads or writes (each is
// opened into the slot of its own number; names and record lengths come from the
// base catalogue).

namespace mbc::archive {

inline constexpr int kCompanies = 1;
inline constexpr int kEmployees = 2;
inline constexpr int kProcessing = 6;  // processing period and date
inline constexpr int kSectors = 8;
inline constexpr int kFixedData = 19;
inline constexpr int kExtraction = 115;
inline constexpr int kExportMarks = 138;  // the one record this program writes
inline constexpr int kLayoutFiles[] = {364, 365, 366};
inline constexpr int kHolder = 395;    // installation holder and messages
inline constexpr int kFormulas = 401;  // pay-item formulas, one record per formula code

}  // namespace mbc::archive

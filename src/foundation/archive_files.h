#pragma once
// The suite's archive files: fixed-length record files known by a number 1-600, named
// and sized by the base catalogue "VDBASE.DAT" in the archives folder, each opened
// into the slot of its own number. Files are opened read-only and shared; only a file
// opened with OpenMode::kReadWrite can be written (the program writes one record of
// one file).

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mbc {

struct Runtime;
class RecordsReadAhead;

enum class OpenMode { kRead, kReadWrite };
enum class TextMode : int { kInput = 0, kOutput = 1 };

// One slot of the tables BufferFile / LunghezzaFile / NumeroFile / UltimoRecord.
struct FileSlot {
  std::string buffer;           // BufferFile
  long length = 0;              // LunghezzaFile
  long last_record = 0;         // UltimoRecord
  std::FILE* handle = nullptr;  // NumeroFile: null = slot closed
  bool writable = false;
  bool text = false;
  bool text_eof = false;
  std::string path;  // native path, for messages
  // The file's size when it was opened: a record short of it later means the file was
  // cut under the run, not that the record is missing.
  long long size_at_open = -1;
};

class ArchiveFiles {
 public:
  static constexpr int kMaxFile = 600;

  ArchiveFiles() = default;
  ArchiveFiles(const ArchiveFiles&) = delete;
  ArchiveFiles& operator=(const ArchiveFiles&) = delete;
  ~ArchiveFiles();

  // The slot of file n; error 9 (subscript) outside 0-600.
  FileSlot& slot(int n);
  std::string& buffer(int n) { return slot(n).buffer; }
  // Moves the record last read of file n into `to` (DIPX$ and the like) instead of
  // copying it: the slot is left a buffer of its record's length, its bytes whatever
  // `to` held, for the next read to replace. Only for a record nothing reads from the
  // slot again.
  void move_record(int n, std::string& to);
  bool is_open(int n) { return slot(n).handle != nullptr; }
  void close(int n);
  void close_all();

 private:
  std::array<FileSlot, kMaxFile + 1> slots_{};
};

// The longest record the catalogue may give a file: the BASIC run-time's limit for a
// random-access file (Len = 32767), above the longest the suite uses (the employee
// archive's 15,000). A longer one is error 59, as are 0 and fractions.
inline constexpr long kMaxRecordLength = 32767;

// A record number from a number read out of a record (an employee's, a company's, a
// sector's): rounded half to even as the run-time did; error 6 when out of range.
long record_number(double r);

// File numbers are the archive numbers 1-600 (archive_numbers.h); a number outside
// 0-600 is error 9.

// DAMMIFILE$: the name (with_folder false) or suite path of archive file `n`, from the
// catalogue; sets LUNGHEZZARECORD. The four naming messages end the program.
std::string DAMMIFILE(Runtime& rt, int n, bool& with_folder);
// FAIOPEN: opens file n in its slot; the slot's buffer becomes record-length blanks.
// Returns the record length, 0 when n is not positive.
long FAIOPEN(Runtime& rt, int n, OpenMode mode = OpenMode::kRead);
// FAIOPENIO: opens file n as a text file for line input (0) or output (1).
void FAIOPENIO(Runtime& rt, int n, TextMode mode);
// LEGGIREC: reads record r of file n into its slot buffer. False when the read went
// past the end of the file (the suite's routine returned 1 then): the unread part of
// the buffer is filled with blanks. A read the system fails is error 57 naming the
// file; a record cut short inside the size the file had when it was opened (the file
// shortened under the run) is error 57 too.
bool LEGGIREC(Runtime& rt, int n, long r);
// LEGGIREC of a record `ahead` may have read already, as `position` of its list: the same
// checks, trace, buffer and result, the bytes taken from it when it read exactly that
// record of this very open file, read here otherwise.
bool LEGGIREC(Runtime& rt, int n, long r, RecordsReadAhead* ahead, std::size_t position);
// The records `numbers` of file n (open) read ahead, in that order, through a second
// descriptor of its handle; null where the system offers none.
std::unique_ptr<RecordsReadAhead> read_records_ahead(Runtime& rt, int n, std::vector<long> numbers);
// How many whole records file n (open) holds now; 0 when the system cannot say. A
// guess for sizing what is built from it: the file is read record by record all the
// same.
long records_in_file(Runtime& rt, int n);
// Error 57 naming the first open archive file that is now shorter than when it was
// opened: what the run read from it may be wrong. One look at each open file's size.
void check_archives_not_shortened(Runtime& rt);
// The entry LEGGIREC puts on the procedure trace, for a record the run takes from what it
// read before instead of reading it again: the error report lists the same steps.
void trace_record_read(Runtime& rt, int n, long r);
// SCRIVIREC: writes the slot buffer (or `record`, when not empty, copied into it) as
// record r of file n. Changes exactly those bytes of the file, and makes them durable
// before it returns (the program writes one record a run).
void SCRIVIREC(Runtime& rt, int n, long r, const std::string& record = {});
// Line Input on a text slot; false at the end of the file.
bool LINEINPUT(Runtime& rt, int n, std::string& line);
void ASSEGNANUMEROFILE(Runtime& rt, int n);
// CHIUDIFILE: 0 closes every slot.
void CHIUDIFILE(Runtime& rt, int n);

}  // namespace mbc

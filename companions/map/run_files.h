// The files a run of phasediagram-map reads and writes: its inputs read
// whole, its outputs staged together so that a failure leaves none written,
// and the refusal to write one file twice or over an input.
#pragma once

#include <string>
#include <vector>

#include "files/output_file.h"
#include "map/map_options.h"

namespace mapcli {

// The whole of `path`, or of standard input for "-". Throws cli::InputError.
std::string read_whole_file(const std::string& path);

// Throws files::OutputFileError ("standard output", no reason) when the
// text cannot be written.
void write_standard_output(const std::string& contents);

// Every output file is written once, and never over an input; the answer
// file and the rows are not both read from standard input. Throws
// cli::UsageError.
void refuse_shared_files(const Options& options);

// The files a run writes, all prepared before any is touched: a failure
// leaves no output written. Standard output ("-") is written last, after the
// files. Throws files::OutputFileError.
class Outputs {
 public:
  void add(const std::string& path, const std::string& text);
  void commit();

 private:
  std::vector<files::StagedFile> staged_;
  std::string to_standard_output_;
};

}  // namespace mapcli

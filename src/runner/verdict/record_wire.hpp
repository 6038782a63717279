#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_failure/failure_record.hpp"
#include "runner/verdict/check_record.hpp"

namespace tov {

// How a check's record travels from the child process it ran in to its
// runner, over the report channel, which carries a text of any length
// whole. Both ends are the same program on the same machine: numbers go in
// its own byte order.
//
//   record  := kind:u8 text:str count:u32 failure{count} measured
//   failure := fate:u8 line:u32 column:u32 file:str message:str
//   measured := 0:u8 | 1:u8 figures:str   (a measured benchmark's, as text)
//   str     := length:u32 byte{length}
//   interim := (index:u32 failure)*
//
// The process's end and whether the expected text was written are not
// sent: the runner sees those itself. A record of no failures is a few
// bytes, which a child builds without allocating.
std::string wire_record(const CheckRecord& record);

// The record `wire` holds; none when it holds anything else.
std::optional<CheckRecord> read_record(std::string_view wire);

// In a child whose check is expected to end its process: the failures of
// `failures` that changed since `told` (the fate of each failure sent so
// far, brought up to date), each as the failure at its index, new or
// settled. Sent as they come, they cost the child what each failure adds,
// however many a check records.
std::string interim_updates(const std::vector<RecordedFailure>& failures,
                            std::vector<FailureFate>& told);

// The failures the interim updates `wire`, joined in the order sent, left;
// none when it holds anything else.
std::optional<std::vector<CheckRecord::Failure>> read_interim(std::string_view wire);

}  // namespace tov

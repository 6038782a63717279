#pragma once

#include <memory>
#include <string>

#include "runner/results/run_events.hpp"
#include "runner/settings/report_formats.hpp"

namespace tov {

// Turns events into text for one destination; an event a format has nothing
// to say about yields no text.
class ReportFormat {
 public:
  virtual ~ReportFormat() = default;

  virtual std::string on(const RunStarted&) { return {}; }
  virtual std::string on(const CheckStarted&) { return {}; }
  virtual std::string on(const CheckFinished&) { return {}; }
  virtual std::string on(const CheckRunningLong&) { return {}; }
  virtual std::string on(const RunFinished&) { return {}; }
  virtual std::string on(const CheckListed&) { return {}; }
  virtual std::string on(const ListingFinished&) { return {}; }

  // A check's start and result appended to `text`. A format writing a line
  // per check overrides these to build it in place: a string per event
  // costs more than the rest of the line's way to the file.
  virtual void append(const CheckStarted& event, std::string& text) { text += on(event); }
  virtual void append(const CheckFinished& event, std::string& text) { text += on(event); }
};

// A format is made from the options it takes; the file that writes it
// instantiates this for its class, the maker the table of formats names.
template <typename Format>
std::unique_ptr<ReportFormat> make_format(const FormatOptions& options) {
  return std::make_unique<Format>(options);
}

}  // namespace tov

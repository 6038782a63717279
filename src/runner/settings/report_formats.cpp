#include "runner/settings/report_formats.hpp"

#include <algorithm>
#include <array>

#include "runner/settings/option_table.hpp"

namespace tov {

// Every format --format takes, one line each; the class a line names is the
// one its own file writes. Outside an unnamed namespace, so that the
// classes these lines declare are the ones their files define.
constexpr std::array report_formats{
    FormatDefinition{OutputFormat::Pretty, false, &make_format<class PrettyFormat>},
    FormatDefinition{OutputFormat::Terse, false, &make_format<class TerseFormat>},
    FormatDefinition{OutputFormat::Json, true, &make_format<class JsonFormat>},
    FormatDefinition{OutputFormat::Junit, true, &make_format<class JunitFormat>},
};

namespace {

constexpr bool named_by_the_hint(std::string_view name) {
  const std::string_view hint = option_definition(OptionId::Format).hint;
  for (std::size_t start = 0; start <= hint.size();) {
    const std::size_t end = std::min(hint.find('|', start), hint.size());
    if (hint.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// The usage text and the error for an unknown format name the formats that
// were there first; a format they do not name is for trying out, and so
// needs the experimental switch.
// (The iterator algorithms, not std::ranges: libc++ 14 has none of those.)
static_assert(std::all_of(report_formats.begin(), report_formats.end(),
                          [](const FormatDefinition& definition) {
                            return definition.experimental ||
                                   named_by_the_hint(definition.format.name);
                          }));

constexpr std::array named_formats{OutputFormat::Pretty, OutputFormat::Terse, OutputFormat::Json,
                                   OutputFormat::Junit};
static_assert(std::all_of(named_formats.begin(), named_formats.end(), [](OutputFormat format) {
  return std::count_if(report_formats.begin(), report_formats.end(),
                       [format](const FormatDefinition& definition) {
                         return definition.format == format;
                       }) == 1;
}));

}  // namespace

const FormatDefinition* find_report_format(std::string_view name) {
  const auto found = std::find_if(report_formats.begin(), report_formats.end(),
                                  [name](const FormatDefinition& definition) {
                                    return definition.format.name == name;
                                  });
  return found != report_formats.end() ? &*found : nullptr;
}

}  // namespace tov

// tov-layout: shows, draws and verifies how a blocked layout stores a
// matrix, with the runtime's own mapping.

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "layout_tool/pack_round_trip.hpp"
#include "layout_tool/svg_drawing.hpp"
#include "layout_tool/text_views.hpp"
#include "layout_tool/tool_command_line.hpp"
#include "process/processors.hpp"
#include "process/raw_output.hpp"
#include "process/whole_file.hpp"
#include "self_check/layout_shapes.hpp"

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 1;

// The terminal's width, or 80 columns when standard output is not one.
std::size_t output_width() {
  winsize size{};
  if (isatty(tov::standard_output_fd) == 1 &&
      ioctl(tov::standard_output_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

int fail(const std::string& message, int status) {
  tov::write_best_effort(tov::standard_error_fd, "error: " + message + "\n");
  return status;
}

// Writes `text` to standard output; false after reporting an error.
bool write_output(const std::string& text) {
  const auto written = tov::write_all(tov::standard_output_fd, text);
  if (!written) {
    fail("cannot write to standard output: " + tov::describe_system_error(written.error()),
         failure_status);
  }
  return written.has_value();
}

int run(const layout_tool::ToolCommand& command, const std::string& program) {
  using Kind = layout_tool::ToolCommand::Kind;
  std::string output;
  int status = 0;
  switch (command.kind) {
    case Kind::Help:
      output = layout_tool::tool_usage(program);
      break;
    case Kind::Show: {
      const auto map = layout_tool::map_buffer(command.shapes.front());
      output = command.by_index ? layout_tool::index_list_text(map)
                                : layout_tool::grid_text(map, output_width());
      break;
    }
    case Kind::Draw: {
      auto svg = layout_tool::draw_svg(layout_tool::map_buffer(command.shapes.front()));
      if (command.output == "-") {
        output = std::move(svg);
        break;
      }
      if (const auto written = tov::write_whole_file(command.output, svg); !written) {
        return fail("cannot write `" + command.output +
                        "`: " + tov::describe_system_error(written.error()),
                    failure_status);
      }
      break;
    }
    case Kind::Verify:
      for (const auto& shape : command.shapes) {
        const auto verdict = layout_tool::verify(layout_tool::map_buffer(shape));
        output += verdict.text;
        if (!verdict.bijection) status = failure_status;
      }
      // A shape given on the command line is packed and unpacked too.
      if (command.shapes_given) {
        const auto trip = layout_tool::pack_round_trip(command.shapes.front());
        output += trip.text;
        if (!trip.held) status = failure_status;
      }
      break;
    case Kind::Shapes: {
      // Each layout's line leaves as soon as it is proven, so that a run cut
      // short (a CPU-time limit) keeps what it found.
      const auto started = std::chrono::steady_clock::now();
      for (std::uint64_t round = 0; round < command.rounds; ++round) {
        for (const auto layout : command.layouts) {
          const auto proof = layout_tool::prove_rule(
              layout, layout_tool::index_space,
              static_cast<unsigned>(tov::available_processors()));
          if (!write_output(layout_tool::rule_proof_text(layout, proof))) return failure_status;
          if (proof.disagreement) status = failure_status;
        }
      }
      output = layout_tool::proof_time_text(std::chrono::steady_clock::now() - started);
      break;
    }
  }
  return write_output(output) ? status : failure_status;
}

// Async-signal-safe: one write, then the signal's own ending.
void on_cpu_time_limit(int signal) {
  constexpr char line[] = "error: the CPU time limit (RLIMIT_CPU) was reached\n";
  // The process ends next: a failed write has no one to tell.
  [[maybe_unused]] const auto written = ::write(tov::standard_error_fd, line, sizeof line - 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails with EFBIG, which is
  // reported, instead of killing the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  // A CPU-time limit ends the process with a word on why.
  std::signal(SIGXCPU, on_cpu_time_limit);
  const std::string program = argc > 0 ? argv[0] : "tov-layout";
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const auto command = layout_tool::parse_tool_command(
      arguments, {self_check::layout_shapes.begin(), self_check::layout_shapes.end()});
  if (!command) return fail(command.error(), usage_status);
  return run(*command, program);
}

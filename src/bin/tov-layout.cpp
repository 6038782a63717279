// tov-layout: shows, draws and verifies how a blocked layout stores a
// matrix, with the runtime's own mapping.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bin/layout_bijection.hpp"
#include "layout_tool/svg_drawing.hpp"
#include "layout_tool/text_views.hpp"
#include "layout_tool/tool_command_line.hpp"
#include "process/raw_output.hpp"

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
  (void)tov::write_all(tov::standard_error_fd, "error: " + message + "\n");
  return status;
}

// Writes `text` to a temporary file beside `path`, then renames it over
// `path`: the file is written whole or not at all.
std::error_code write_whole_file(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::system_category()};
  std::error_code error = tov::write_all(fd, text);
  if (::close(fd) != 0 && !error) error = {errno, std::system_category()};
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = {errno, std::system_category()};
  }
  if (error) ::unlink(temporary.c_str());
  return error;
}

std::vector<layout_tool::Shape> self_check_shapes() {
  std::vector<layout_tool::Shape> shapes;
  for (const auto& [layout, rows, columns] : tests::layout_cases) {
    shapes.push_back({layout, rows, columns});
  }
  return shapes;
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
      const auto svg = layout_tool::draw_svg(layout_tool::map_buffer(command.shapes.front()));
      if (const auto error = write_whole_file(command.output, svg)) {
        return fail("cannot write `" + command.output + "`: " + tov::describe_system_error(error),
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
      break;
  }
  if (const auto error = tov::write_all(tov::standard_output_fd, output)) {
    return fail("cannot write to standard output: " + tov::describe_system_error(error),
                failure_status);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "tov-layout";
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  try {
    return run(layout_tool::parse_tool_command(arguments, self_check_shapes()), program);
  } catch (const layout_tool::UsageError& error) {
    return fail(error.what(), usage_status);
  }
}

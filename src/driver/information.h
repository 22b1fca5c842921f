#pragma once
// The two requests answered without the screen: "--help" and "--version",
// each as the whole first argument.

#include <optional>
#include <string>
#include <vector>

namespace quarvo {

inline constexpr char kVersion[] = QUARVO_VERSION;

// The text to print to standard output for such a request, or nothing when
// the arguments are an ordinary command line.
std::optional<std::string> informationRequested(const std::vector<std::string>& arguments);

}  // namespace quarvo

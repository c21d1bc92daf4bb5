#pragma once
// The one exception the TMX reader throws: a map or tileset file it cannot read.
#include <stdexcept>
#include <string>

namespace vd {

class TmxError : public std::runtime_error {
public:
    // what() reads "<file>: <problem>".
    TmxError(std::string file, std::string problem);

    const std::string& file() const { return file_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_;
    std::string problem_;
};

}  // namespace vd

/*
 * Keeps one Config for the whole process and moves it to and from the text file named config in
 * the user files folder. Reading starts from the struct's built-in defaults and applies each key =
 * value line whose key is known; a bad number prints a warning and leaves the value as it was.
 * Saving reads the file as it is now, rewrites only the lines for screen size, screen mode, the
 * volumes and the own-name flag, then writes a temporary file and renames it over the old one.
 * Saving fails when there is no file to read, so bootstrap_config creates one from the shipped
 * default first.
 */
#include "core/config.h"
#include "core/config_file.h"

#include "common/json_util.h"
#include "common/print_line.h"
#include "core/resource_path.h"
#include "core/user_files.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vd {
namespace fs = std::filesystem;

namespace {

std::string config_path() { return user_file_path("config"); }

// Cuts spaces, tabs, CR and LF from both ends, so "  60 \r" gives "60"; a string made only of
// those gives "".
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Strips one pair of matching outer quotes, single or double: "\"Window\"" becomes Window and
// returns true. A lone quote character or mismatched quotes are left as they are.
bool unquote(std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
        return true;
    }
    return false;
}

// Succeeds only when from_chars consumes the whole text: "60" passes, while "60px", " 60", "+60"
// and out-of-range values fail and leave out untouched.
bool parse_int(const std::string& text, int& out) {
    int v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

// Uses the same whole-text rule for doubles and also rejects inf and nan, which from_chars would
// otherwise accept; out is written only on success.
bool parse_real(const std::string& text, double& out) {
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void warn(const std::string& key, const std::string& value) {
    print_line("[Warning] Invalid value for " + key + " in config: " + value + " (keeping the default)");
}

// Unknown keys are ignored. A quoted value is accepted as text for string settings but rejected
// for numeric ones, so SCREEN_WIDTH = "800" prints a warning and keeps the current width. String
// settings take any value, even an empty one.
void apply_setting(const std::string& key, std::string value, Config& c) {
    bool quoted = unquote(value);
    auto as_int = [&](int& field) {
        if (quoted || !parse_int(value, field)) warn(key, value);
    };
    auto as_real = [&](double& field) {
        if (quoted || !parse_real(value, field)) warn(key, value);
    };
    if (key == "SCREEN_WIDTH") as_int(c.SCREEN_WIDTH);
    else if (key == "SCREEN_HEIGHT") as_int(c.SCREEN_HEIGHT);
    else if (key == "SCREEN_MODE") c.SCREEN_MODE = value;
    else if (key == "FPS") as_int(c.FPS);
    else if (key == "FONT_NAME") c.FONT_NAME = value;
    else if (key == "FONT_SIZE") as_int(c.FONT_SIZE);
    else if (key == "SERVER_IP") c.SERVER_IP = value;
    else if (key == "SERVER_PORT") as_int(c.SERVER_PORT);
    else if (key == "Music_Volume") as_real(c.Music_Volume);
    else if (key == "Sound_Volume") as_real(c.Sound_Volume);
    else if (key == "UNFOCUSED_FPS") as_int(c.UNFOCUSED_FPS);
    else if (key == "MUTE_UNFOCUSED") as_int(c.MUTE_UNFOCUSED);
    else if (key == "PRESENT_PATH") c.PRESENT_PATH = value;
    else if (key == "SHOW_OWN_NAME") as_int(c.SHOW_OWN_NAME);
}

}  // namespace

// A function-local static, built with the defaults on the first call and shared by every caller
// after that.
Config& config() {
    static Config instance;
    return instance;
}

// Does nothing when the file already exists; otherwise it copies the shipped default byte for
// byte. Filesystem errors and a missing default are not reported and leave no file behind.
void bootstrap_config() {
    std::error_code ec;
    if (fs::exists(config_path(), ec)) return;
    fs::create_directories(user_files_dir(), ec);
    std::ifstream in(get_resource_path("client/data/config_default"), std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream out(config_path(), std::ios::binary);
    out << text.str();
}

// Lines without '=' are skipped. The key is everything before the first '=', so a value may itself
// contain '='. A later line for the same key overwrites an earlier one.
void parse_config_text(const std::string& text, Config& into) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        apply_setting(key, value, into);
    }
}

// A missing or unreadable file gives the plain defaults.
Config read_config_file() {
    Config fresh;
    std::ifstream in(config_path(), std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        parse_config_text(text.str(), fresh);
    }
    return fresh;
}

// Replaces the whole run configuration, so any change made in memory and not yet saved is lost.
void load_config() { config() = read_config_file(); }

// Walks the text line by line and keeps each line's own newline; the last line may have none. A
// line is replaced only when its key starts at column 0, so an indented key is left alone. The
// FPS, font, server and present-path lines and any other text are copied unchanged. Replaced lines
// always end in "\n".
std::string rewrite_config_text(const std::string& text, const Config& c) {
    std::string out;
    bool own_name_line = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // end - pos + 1 takes in the '\n'; npos takes the rest of the text.
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        pos = end == std::string::npos ? text.size() : end + 1;
        auto starts = [&](const char* key) { return line.rfind(key, 0) == 0; };
        if (starts("SCREEN_WIDTH")) line = "SCREEN_WIDTH = " + std::to_string(c.SCREEN_WIDTH) + "\n";
        else if (starts("SCREEN_HEIGHT")) line = "SCREEN_HEIGHT = " + std::to_string(c.SCREEN_HEIGHT) + "\n";
        else if (starts("SCREEN_MODE")) line = "SCREEN_MODE = \"" + c.SCREEN_MODE + "\"\n";
        else if (starts("Music_Volume")) line = "Music_Volume = " + format_real(c.Music_Volume) + "\n";
        else if (starts("Sound_Volume")) line = "Sound_Volume = " + format_real(c.Sound_Volume) + "\n";
        else if (starts("SHOW_OWN_NAME")) {
            line = "SHOW_OWN_NAME = " + std::to_string(c.SHOW_OWN_NAME) + "\n";
            own_name_line = true;
        }
        out += line;
    }
    // The default files have no line for the own name: one is added once it is shown.
    if (!own_name_line && c.SHOW_OWN_NAME != Config{}.SHOW_OWN_NAME) {
        // Keeps the added line from joining onto a last line that had no newline.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += "SHOW_OWN_NAME = " + std::to_string(c.SHOW_OWN_NAME) + "\n";
    }
    return out;
}

// Saves the run configuration as it stands now.
bool save_config_file() { return save_config_file(config()); }

// Returns false and prints why when the file cannot be read, the temporary file cannot be written,
// or the rename fails; in each of these cases the old file is left unchanged.
bool save_config_file(const Config& values) {
    const std::string path = config_path();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        print_line("Error saving config: cannot read " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::string rewritten = rewrite_config_text(text.str(), values);
    // Written beside the file and renamed over it, so a failed write never leaves half a file.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The explicit flush makes a write error show up here, where it can still be reported.
        if (!out || !(out << rewritten) || !out.flush()) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            print_line("Error saving config: cannot write " + path);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        print_line("Error saving config: " + ec.message());
        return false;
    }
    print_line("Configuration saved: " + std::to_string(values.SCREEN_WIDTH) + "x" +
               std::to_string(values.SCREEN_HEIGHT));
    return true;
}

}  // namespace vd

/*
 * Holds each action's key chords and turns them to and from the bindings text. from_text starts
 * from the defaults and parses each line through parse_keys, keeping the last good line for each
 * action. It then settles every key that two actions share by sending one of them back to its
 * default keys. load caps the file size before parsing, and save writes a temporary file and
 * renames it over the target. During play, action_for_press picks a press action by its number of
 * modifiers, while held checks scancodes in SDL's keyboard state for held actions.
 */
#include "input/key_bindings.h"

#include "common/print_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace vd {
namespace fs = std::filesystem;
namespace {

// The cast keeps std::isspace defined for chars that have the high bit set.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A piece of a file line as a warning quotes it: printable characters only, at most 40.
std::string quoted(std::string_view text) {
    std::string out;
    // Non-printable bytes become '?' so a warning never carries control characters; a 50-character
    // name prints only its first 40.
    for (char c : text.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return "\"" + out + "\"";
}

void warn(int line_number, const std::string& what) {
    print_line("[Warning] Key bindings line " + std::to_string(line_number) + ": " + what);
}

// "Left, A" -> its chords; nothing when a key is unknown or there are none or too many.
std::optional<std::vector<KeyChord>> parse_keys(std::string_view text, bool held, std::string& bad) {
    std::vector<KeyChord> chords;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = trimmed(text.substr(0, comma));
        // Without a comma the rest is used up, so "Left, A" gives "Left" then "A"; "Left," ends
        // with no empty piece, but "Left,,A" yields an empty piece that fails to parse.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        std::optional<KeyChord> chord = KeyChord::parse(piece);
        if (!chord) {
            // bad is set only here, so an empty bad tells the caller that the count was wrong
            // rather than a key being unknown.
            bad = quoted(piece);
            return std::nullopt;
        }
        // Held state is read by the key's place alone: modifiers mean nothing there.
        if (held) chord->ctrl = chord->shift = chord->alt = false;
        // Chords that are equal, including ones made equal by clearing modifiers ("Ctrl+A, A" for
        // a held action), are kept once and do not count toward the limit.
        if (std::find(chords.begin(), chords.end(), *chord) == chords.end()) chords.push_back(*chord);
    }
    // An empty value, as in "jump =", or more than MAX_KEYS_PER_ACTION distinct keys fails here
    // with bad left empty.
    if (chords.empty() || chords.size() > KeyBindings::MAX_KEYS_PER_ACTION) return std::nullopt;
    return chords;
}

// Parses the table's default text by the file's rules, so defaults and loaded keys compare alike;
// a default that failed to parse would give no keys.
std::vector<KeyChord> default_keys(InputAction action) {
    std::string unused;
    const InputActionInfo& info = info_of(action);
    return parse_keys(info.default_keys, info.held, unused).value_or(std::vector<KeyChord>{});
}

}  // namespace

KeyBindings::KeyBindings() { reset(); }

void KeyBindings::reset() {
    for (const InputActionInfo& info : INPUT_ACTIONS) keys_[static_cast<std::size_t>(info.action)] = default_keys(info.action);
}

// Compares against freshly parsed defaults, so this is true after reset and also after a file that
// only restates the default keys.
bool KeyBindings::is_default() const {
    for (const InputActionInfo& info : INPUT_ACTIONS)
        if (keys(info.action) != default_keys(info.action)) return false;
    return true;
}

const std::vector<KeyChord>& KeyBindings::keys(InputAction action) const { return keys_[static_cast<std::size_t>(action)]; }

std::string KeyBindings::keys_text(InputAction action) const {
    std::string out;
    // Joins with ", ", the separator parse_keys splits on; each chord writes a comma inside a key
    // name as "Comma".
    for (const KeyChord& chord : keys(action)) out += (out.empty() ? "" : ", ") + chord.text();
    return out;
}

KeyBindings KeyBindings::from_text(std::string_view text) {
    KeyBindings bindings;
    // action -> (line number, keys) of the line that set it last
    std::map<InputAction, std::pair<int, std::vector<KeyChord>>> chosen;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_number;
        // Blank and '#' lines are skipped but still counted, so warnings give the real line
        // number.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            warn(line_number, "no \"=\" in " + quoted(line) + "; ignored");
            continue;
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const std::optional<InputAction> action = action_named(name);
        if (!action) {
            warn(line_number, "unknown action " + quoted(name) + "; ignored");
            continue;
        }
        std::string bad;
        std::optional<std::vector<KeyChord>> chords = parse_keys(line.substr(equals + 1), info_of(*action).held, bad);
        if (!chords) {
            // bindings holds only the defaults until the loop ends, so this names the default
            // keys; an earlier good line for this action stays in chosen and is still applied.
            warn(line_number, (bad.empty() ? std::string("no usable keys") : "unknown key " + bad) + " for " +
                                  std::string(name) + "; it keeps " + bindings.keys_text(*action));
            continue;
        }
        // A later good line for the same action replaces an earlier one, along with its line
        // number, which the sharing rule below compares.
        chosen[*action] = {line_number, std::move(*chords)};
    }
    // Applied only after every line is read, so the shared-key check sees each action's final
    // choice from the file.
    for (auto& [action, line] : chosen) bindings.keys_[static_cast<std::size_t>(action)] = line.second;

    // A key two actions would share: the one set by the later line (an action the file leaves
    // alone counts as set first) goes back to its default keys. Each round puts one action back.
    const auto line_of = [&](InputAction action) { return chosen.count(action) ? chosen[action].first : 0; };
    // Each round sets the losing action back to its default keys, then looks again for any shared
    // key.
    while (std::optional<std::pair<InputAction, InputAction>> pair = bindings.first_shared_key()) {
        auto [a, b] = *pair;
        const bool a_default = bindings.keys(a) == default_keys(a);
        const bool b_default = bindings.keys(b) == default_keys(b);
        const InputAction loser = a_default ? b : b_default ? a : (line_of(a) > line_of(b) ? a : b);
        const InputAction keeper = loser == a ? b : a;
        bindings.keys_[static_cast<std::size_t>(loser)] = default_keys(loser);
        // line_of gives 0 for an action the file never set.
        warn(line_of(loser), std::string(info_of(loser).name) + " would share a key with " +
                                 std::string(info_of(keeper).name) + "; it keeps " + bindings.keys_text(loser));
    }
    return bindings;
}

KeyBindings KeyBindings::load(const std::string& path) {
    std::error_code ec;
    // A missing file, or one whose existence can't be checked, gives the defaults with no warning.
    if (!fs::exists(path, ec)) return KeyBindings();
    std::ifstream in(path, std::ios::binary);
    // Reads at most one byte past the limit: a file of exactly MAX_FILE_BYTES hits end of file and
    // is kept, while one more byte fills the buffer and is refused.
    std::string text(MAX_FILE_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!in.eof() && text.size() > MAX_FILE_BYTES) {
        print_line("[Warning] Key bindings file " + path + " is too large; the default keys stay");
        return KeyBindings();
    }
    return from_text(text);
}

std::string KeyBindings::to_text() const {
    // The header starts with '#', so from_text skips it.
    std::string out = "# Valdrenn key bindings: action = key, key\n";
    // One line per action in table order, in the "name = key, key" form that from_text reads.
    for (const InputActionInfo& info : INPUT_ACTIONS) out += std::string(info.name) + " = " + keys_text(info.action) + "\n";
    return out;
}

bool KeyBindings::save(const std::string& path) const {
    std::error_code ec;
    const fs::path target(path);
    // A failure to create the folder is not reported here; it shows up as the write failing below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Writing beside the target and renaming it afterwards means a failed write leaves the
    // existing file as it was.
    const fs::path temporary = target.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << to_text();
        // flush also fails when the file could not be opened, because the stream is then already
        // in a failed state.
        if (!out.flush()) {
            print_line("[!] Could not write the key bindings to " + path);
            return false;
        }
    }
    // The error_code form of rename reports failure through ec instead of throwing; the temporary
    // is then removed.
    fs::rename(temporary, target, ec);
    if (ec) {
        print_line("[!] Could not write the key bindings to " + path + ": " + ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Scans in table order, so when several actions hold the key, the earliest in INPUT_ACTIONS is
// returned.
std::optional<InputAction> KeyBindings::holder_of(const KeyChord& chord, InputAction except) const {
    for (const InputActionInfo& info : INPUT_ACTIONS) {
        if (info.action == except) continue;
        const std::vector<KeyChord>& held = keys(info.action);
        if (std::find(held.begin(), held.end(), chord) != held.end()) return info.action;
    }
    return std::nullopt;
}

// Pairs the first action in table order that has a shared key with the earliest other action
// holding it.
std::optional<std::pair<InputAction, InputAction>> KeyBindings::first_shared_key() const {
    for (const InputActionInfo& info : INPUT_ACTIONS)
        for (const KeyChord& chord : keys(info.action))
            if (std::optional<InputAction> other = holder_of(chord, info.action)) return std::make_pair(info.action, *other);
    return std::nullopt;
}

std::optional<InputAction> KeyBindings::rebind(InputAction action, KeyChord chord) {
    // Held actions are matched by key place alone, so modifiers are dropped before the share
    // check, as parse_keys does for the file.
    if (info_of(action).held) chord.ctrl = chord.shift = chord.alt = false;
    if (std::optional<InputAction> holder = holder_of(chord, action)) return holder;
    // A successful rebind replaces all of the action's keys with this single one.
    keys_[static_cast<std::size_t>(action)] = {chord};
    return std::nullopt;
}

std::optional<InputAction> KeyBindings::action_for_press(const SDL_Keysym& keysym) const {
    std::optional<InputAction> best;
    int best_modifiers = -1;
    for (const InputActionInfo& info : INPUT_ACTIONS) {
        // Held actions are read from the keyboard state by held(), never from press events.
        if (info.held) continue;
        for (const KeyChord& chord : keys(info.action)) {
            // The strict comparison keeps the first match among equal modifier counts. Example:
            // Ctrl+Shift+F12 matches both debug_view and screenshot's F12, since matches ignores
            // extra modifiers, and debug_view wins with more modifiers.
            if (!chord.matches(keysym) || chord.modifier_count() <= best_modifiers) continue;
            best = info.action;
            best_modifiers = chord.modifier_count();
        }
    }
    return best;
}

bool KeyBindings::held(InputAction action, const Uint8* keyboard_state) const {
    // A null state array means no key is held.
    if (!keyboard_state) return false;
    for (const KeyChord& chord : keys(action)) {
        const SDL_Scancode place = chord.scancode();
        // Keys with no known place never count as held.
        if (place != SDL_SCANCODE_UNKNOWN && keyboard_state[place]) return true;
    }
    return false;
}

}  // namespace vd

#include "bot_player.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vd::bench {

namespace {
// The member of an object with that key: a plain scan of the few members of a message.
const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    for (const auto& [k, v] : obj.get_ref<const Json::object_t&>())
        if (k == key) return &v;
    return nullptr;
}
}  // namespace

void DeliveryClock::on_sent(std::size_t slot, double x) {
    Ring& ring = rings_[slot];
    {
        std::lock_guard lock(ring.mutex);
        ring.sent[ring.next] = {x, Clock::now()};
        ring.next = (ring.next + 1) % ring.sent.size();
    }
    sent_.fetch_add(1, std::memory_order_relaxed);
}

std::optional<DeliveryClock::Clock::time_point> DeliveryClock::_sent_at(std::size_t slot, double x) {
    Ring& ring = rings_[slot];
    std::lock_guard lock(ring.mutex);
    for (const auto& [rx, t] : ring.sent)
        if (rx == x) return t;
    return std::nullopt;
}

void DeliveryClock::on_update(const Json& message) {
    const auto now = Clock::now();
    received_.fetch_add(1, std::memory_order_relaxed);
    const Json* player = member(message, "player");
    const Json* id = player ? member(*player, "id") : nullptr;
    const Json* x = player ? member(*player, "x") : nullptr;
    auto it = (id && id->is_number_integer()) ? slots_.find(id->get<long long>()) : slots_.end();
    auto sent = (x && x->is_number() && it != slots_.end()) ? _sent_at(it->second, x->get<double>()) : std::nullopt;
    if (!sent) {
        unmatched_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const double ms = std::chrono::duration<double, std::milli>(now - *sent).count();
    const auto bucket = std::min<std::size_t>(BUCKETS - 1, static_cast<std::size_t>(std::max(0.0, ms) / BUCKET_MS));
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
}

void DeliveryClock::reset() {
    for (auto& b : buckets_) b.store(0);
    sent_ = 0;
    received_ = 0;
    unmatched_ = 0;
}

DeliveryClock::Summary DeliveryClock::summary() const {
    Summary s;
    for (const auto& b : buckets_) s.samples += b.load();
    s.sent = sent_.load();
    s.received = received_.load();
    s.unmatched = unmatched_.load();
    std::size_t seen = 0;
    bool have50 = false;
    bool have99 = false;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        const auto n = buckets_[i].load();
        if (!n) continue;
        seen += n;
        const double ms = (double(i) + 1) * BUCKET_MS;
        if (!have50 && seen * 2 >= s.samples) {
            s.p50_ms = ms;
            have50 = true;
        }
        if (!have99 && seen * 100 >= s.samples * 99) {
            s.p99_ms = ms;
            have99 = true;
        }
        s.max_ms = ms;
    }
    return s;
}

BotPlayer::BotPlayer(int index, unsigned short port, DeliveryClock& clock)
    : index_(index), client_("127.0.0.1", port), clock_(clock) {}

bool BotPlayer::enter() {
    try {
        client_.connect();
    } catch (const std::exception&) {
        return false;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", index_);
    const std::string user = std::string("bot_") + digits;
    const std::string password = "botpass" + std::string(digits);
    Json signup = {{"action", "signup"},
                   {"data", {{"first_name", "Load"}, {"last_name", "Bot"}, {"username", user},
                             {"email", user + "@bench.local"}, {"password", password}, {"confirm_password", password}}}};
    if (!client_.request(signup, "signup_ok", 10)) return false;
    if (!client_.login(user, password)) return false;
    std::string name = "Bot";
    for (char c : std::string(digits)) name.push_back(static_cast<char>('a' + (c - '0')));
    Json create = {{"action", "create_character"}, {"data", {{"name", name}, {"gender", index_ % 2 ? "Female" : "Male"}, {"hair", nullptr}, {"hair_color", nullptr}}}};
    auto created = client_.request(create, "character_created", 10);
    if (!created) return false;
    char_id_ = (*created)["character"]["id"].get<long long>();
    auto entered = client_.request(Json{{"action", "select_character"}, {"data", {{"char_id", char_id_}}}}, "enter_game_ok", 10);
    if (!entered) return false;
    client_.set_char_id(char_id_);
    x0_ = number_or((*entered)["player_data"], "x", 1200);
    y0_ = number_or((*entered)["player_data"], "y", 895);
    for (const Json& e : array_or_empty(*entered, "enemies")) enemy_ids_.push_back(e["id"]);
    client_.send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
    client_.send_json(Json{{"action", "request_map_state"}});
    return true;
}

void BotPlayer::listen() {
    DeliveryClock* clock = &clock_;
    GameClient* client = &client_;
    // The handler runs on the connection's receive thread; the bot empties the queue there too,
    // every few hundred messages, so that messages are freed by the thread that made them.
    auto count = std::make_shared<std::size_t>(0);
    client_.set_on_message([clock, client, count](const Message& m) {
        const Json* action = member(m, "action");
        if (action && action->is_string() && action->get_ref<const std::string&>() == "player_update") clock->on_update(m);
        if (++*count % DRAIN_EVERY == 0) client->request(std::nullopt, std::string("__drain__"), 0.0);
    });
}

void BotPlayer::step(long long n) {
    // Back and forth around the spawn, at most a few pixels a report; the tiny fraction makes
    // every reported x unique, so that its arrival can be matched to its sending.
    const double phase = double(n) * 0.15 + index_ * 0.7;
    const double x = std::round((x0_ + 60.0 * std::sin(phase)) * 100.0) / 100.0 + double(n % 100000) * 1e-7;
    clock_.on_sent(static_cast<std::size_t>(index_), x);
    client_.send_json(Json{{"action", "update_state"},
                           {"data", {{"position", {x, y0_}}, {"direction", std::cos(phase) >= 0 ? "right" : "left"}, {"map_id", 100001}}}});
    if ((n + index_) % 10 == 0 && !enemy_ids_.empty()) {
        const Json& target = enemy_ids_[static_cast<std::size_t>(n / 10 + index_) % enemy_ids_.size()];
        client_.send_json(Json{{"action", "attack"},
                               {"data", {{"target_id", target}, {"position", {std::trunc(x), std::trunc(y0_)}}, {"direction", "right"}}}});
    }
}

void BotPlayer::stop() {
    client_.set_on_message(nullptr);
    client_.close();
}

}  // namespace vd::bench

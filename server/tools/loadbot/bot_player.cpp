#include "bot_player.h"

#include "bot_identity.h"
#include "bot_motion.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <string>
#include <thread>

namespace vd::bench {

BotPlayer::BotPlayer(int index, unsigned short port, DeliveryClock& clock)
    : index_(index), client_("127.0.0.1", port), clock_(clock) {}

bool BotPlayer::enter(const BeforeEntry& before_entry) {
    try {
        client_.connect();
    } catch (const std::exception&) {
        return false;
    }
    const BotIdentity id = BotIdentity::of(index_);
    if (!client_.request(id.signup_message(), "signup_ok", 10)) return false;
    if (!client_.login(id.user, id.password)) return false;
    auto created = client_.request(id.create_message(), "character_created", 10);
    if (!created) return false;
    char_id_ = (*created)["character"]["id"].get<long long>();
    if (before_entry) before_entry(char_id_, object_or_empty((*created)["character"], "stats"));
    auto entered = client_.request(Json{{"action", "select_character"}, {"data", {{"char_id", char_id_}}}}, "enter_game_ok", 10);
    if (!entered) return false;
    client_.set_char_id(char_id_);
    _entered(*entered);
    return true;
}

void BotPlayer::listen(AreaCheck& check, const std::atomic<bool>& timing) {
    DeliveryClock* clock = &clock_;
    const auto slot = static_cast<std::size_t>(index_);
    // The handler runs on the connection's receive thread. Nothing waits on the connection's queue:
    // it keeps only its newest messages while no request waits.
    client_.set_on_message([clock, slot, &check, &timing](const Message& m) {
        check.on_message(m);
        const Json* action = find_field(m, "action");
        if (timing.load(std::memory_order_acquire) && action && action->is_string() &&
            action->get_ref<const std::string&>() == "player_update")
            clock->on_update(m, slot);
    });
}

void BotPlayer::step(long long n, double x) {
    clock_.on_sent(static_cast<std::size_t>(index_), x);
    client_.send_json(Json{{"action", "update_state"},
                           {"data", {{"position", {x, y0_}}, {"direction", BotMotion::facing_right(index_, n) ? "right" : "left"}, {"map_id", map_id_}}}});
    if (BotMotion::attacks(index_, n) && !enemy_ids_.empty()) {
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

// ---- Soak play ---------------------------------------------------------------------------------

namespace vd::bench {
namespace {

constexpr double STEP_SECONDS = 0.1;     // one position report per step, like the client's report rule
constexpr double STRIDE = 30;            // pixels per step on each axis, well inside the server's speed check
constexpr double REACH_X = 70;           // stand this far left of an enemy, facing right, to hit it
constexpr double REACH_Y = 96;           // feet level with the enemy's
constexpr int ATTACK_EVERY = 3;          // steps between two attacks (the server's cooldown is 0.2 s)
constexpr double INVENTORY_PAUSE = 0.5;  // seconds between two inventory requests
constexpr int BAG_KEEP = 5;              // items dropped only while the bag holds more

bool attack_refusal(const std::string& text) {
    return text == "Target out of reach" || text == "Attacking too fast" || text == "Target not found";
}

// What a bot may be refused for an inventory request that it chose from its latest inventory:
// an item it is too weak for, or one of a kind that cannot be worn.
bool inventory_refusal(const std::string& text) {
    return text.rfind("Requirement not met: ", 0) == 0 || text == "This item cannot be equipped";
}

bool wearable(const std::string& type) {
    static const char* const TYPES[] = {"weapon", "sword",  "axe",  "bow",   "dagger", "staff", "helmet",
                                        "chest",  "legs",   "boots", "gloves", "amulet", "ring",  "ring1", "ring2"};
    for (const char* t : TYPES)
        if (type == t) return true;
    return false;
}

int inventory_index(const std::string& action, const std::array<const char*, 4>& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (action == names[i]) return static_cast<int>(i);
    return -1;
}

double seconds_since(BotPlayer::Clock::time_point t) {
    return std::chrono::duration<double>(BotPlayer::Clock::now() - t).count();
}

}  // namespace

struct BotPlayer::SoakView {
    SoakTally* tally = nullptr;
    int index = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<long long, std::pair<double, double>> enemies;  // alive enemies of the map by id
    Json items = Json::array();                               // the bag as of the last "inventory_data"
    // Requests sent and answered since the last barrier.
    long long attacks_sent = 0, attacks_answered = 0;
    long long inventory_sent = 0, inventory_answered = 0;
    long long fetches_sent = 0, fetches_answered = 0;
    bool inventory_waiting = false;  // an inventory request awaits its reply
    bool inventory_stale = false;    // a reply came: the bag must be fetched again

    void on_message(const Message& m);
    void on_error(const std::string& text);
};

void BotPlayer::SoakView::on_error(const std::string& text) {
    std::lock_guard lock(mutex);
    if (attack_refusal(text)) {
        tally->attack_refusals.fetch_add(1);
        ++attacks_answered;
    } else if (inventory_refusal(text) && inventory_waiting) {
        tally->inventory_refusals.fetch_add(1);
        ++inventory_answered;
        inventory_waiting = false;
        inventory_stale = true;
    } else {
        tally->problem("bot " + std::to_string(index) + ": error reply \"" + text + "\"");
    }
    changed.notify_all();
}

void BotPlayer::SoakView::on_message(const Message& m) {
    if (!m.is_object()) return;
    const std::string action = string_or(m, "action", "");
    if (string_or(m, "status", "") == "error") return on_error(string_or(m, "message", ""));
    const Json* found = find_field(m, "data");
    const Json data = found ? *found : Json();
    std::lock_guard lock(mutex);
    if (action == "attack_ok") {
        tally->hits.fetch_add(1);
        ++attacks_answered;
    } else if (action == "enemy_spawn") {
        if (auto id = get_integer(data, "id")) enemies[*id] = {number_or(data, "x", 0), number_or(data, "y", 0)};
    } else if (action == "enemy_update") {
        for (const Json& e : data.is_array() ? data : Json::array()) {
            auto id = get_integer(e, "id");
            auto it = id ? enemies.find(*id) : enemies.end();
            if (it != enemies.end()) it->second = {number_or(e, "x", it->second.first), number_or(e, "y", it->second.second)};
        }
    } else if (action == "enemy_death") {
        if (auto id = get_integer(data, "id")) enemies.erase(*id);
    } else if (action == "item_dropped_from_enemy") {
        tally->loot.fetch_add(1);
    } else if (action == "inventory_full") {
        tally->bag_full.fetch_add(1);
    } else if (action == "player_damaged") {
        tally->damage_taken.fetch_add(1);
    } else if (action == "inventory_data") {
        items = array_or_empty(data, "items");
        ++fetches_answered;
        tally->inventory_fetches.fetch_add(1);
    } else if (int i = inventory_index(action, SoakTally::INVENTORY_REPLIES); i >= 0) {
        tally->inventory_done[static_cast<std::size_t>(i)].fetch_add(1);
        ++inventory_answered;
        inventory_waiting = false;
        inventory_stale = true;
    }
    changed.notify_all();
}

void BotPlayer::listen_soak(SoakTally& tally) {
    view_ = std::make_shared<SoakView>();
    view_->tally = &tally;
    view_->index = index_;
    std::shared_ptr<SoakView> view = view_;
    client_.set_on_message([view](const Message& m) { view->on_message(m); });
}

void BotPlayer::_entered(const Json& reply) {
    const Json data = object_or_empty(reply, "player_data");
    x0_ = x_ = number_or(data, "x", 1200);
    y0_ = y_ = number_or(data, "y", 895);
    map_id_ = integer_or(data, "map_id", 100001);
    enemy_ids_.clear();
    for (const Json& e : array_or_empty(reply, "enemies")) enemy_ids_.push_back(e.value("id", Json()));
    if (view_) {
        std::lock_guard lock(view_->mutex);
        view_->enemies.clear();
        for (const Json& e : array_or_empty(reply, "enemies"))
            if (auto id = get_integer(e, "id")) view_->enemies[*id] = {number_or(e, "x", 0), number_or(e, "y", 0)};
        ++view_->fetches_sent;
    }
    client_.send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
    client_.send_json(Json{{"action", "request_map_state"}});
}

void BotPlayer::_soak_step(long long n) {
    // Towards the spot left of the nearest enemy, or to and fro around the spawn when none is alive.
    std::optional<std::pair<long long, std::pair<double, double>>> target;
    {
        std::lock_guard lock(view_->mutex);
        double best = 0;
        for (const auto& [id, pos] : view_->enemies) {
            const double d = std::fabs(pos.first - REACH_X - x_) + std::fabs(pos.second - REACH_Y - y_);
            if (!target || d < best) {
                target = {id, pos};
                best = d;
            }
        }
    }
    double gx = x0_ + 200.0 * std::sin(double(n) * 0.05 + index_);
    double gy = y0_;
    if (target) {
        gx = target->second.first - REACH_X;
        gy = target->second.second - REACH_Y;
    }
    x_ += std::clamp(gx - x_, -STRIDE, STRIDE);
    y_ += std::clamp(gy - y_, -STRIDE, STRIDE);
    const bool close = target && std::fabs(gx - x_) < 12 && std::fabs(gy - y_) < 12;
    const std::string direction = target || std::cos(double(n) * 0.05 + index_) >= 0 ? "right" : "left";
    client_.send_json(Json{{"action", "update_state"},
                           {"data", {{"position", {x_, y_}}, {"direction", direction}, {"map_id", map_id_}}}});
    view_->tally->moves.fetch_add(1);
    if (close && n % ATTACK_EVERY == 0) {
        {
            std::lock_guard lock(view_->mutex);
            ++view_->attacks_sent;
        }
        view_->tally->attacks.fetch_add(1);
        client_.send_json(Json{{"action", "attack"},
                               {"data", {{"target_id", target->first}, {"position", {std::trunc(x_), std::trunc(y_)}},
                                         {"direction", "right"}}}});
    }
}

void BotPlayer::_soak_inventory(std::mt19937& rng) {
    Json request;
    int kind = -1;
    {
        std::lock_guard lock(view_->mutex);
        if (view_->inventory_waiting || view_->fetches_answered < view_->fetches_sent) return;
        if (view_->inventory_stale) {
            // The last request was answered: look at the bag again before the next one.
            view_->inventory_stale = false;
            ++view_->fetches_sent;
            request = Json{{"action", "get_inventory"}, {"data", Json::object()}};
        } else {
            std::vector<Json> bag, worn, loose, wearable_loose;
            for (const Json& item : view_->items) {
                auto slot = get_integer(item, "slot_position");
                if (!slot || *slot < 0 || *slot >= 60 || !get_integer(item, "id")) continue;
                bag.push_back(item);
                if (bool_or(item, "is_equipped", false)) {
                    worn.push_back(item);
                } else {
                    loose.push_back(item);
                    if (wearable(string_or(item, "item_type", ""))) wearable_loose.push_back(item);
                }
            }
            if (bag.empty()) return;
            auto pick = [&](const std::vector<Json>& from) { return from[rng() % from.size()]; };
            kind = static_cast<int>(rng() % 4);
            if (kind == 1 && wearable_loose.empty()) kind = 0;
            if (kind == 2 && worn.empty()) kind = 0;
            if (kind == 3 && (loose.empty() || static_cast<int>(bag.size()) <= BAG_KEEP)) kind = 0;
            Json item = kind == 0 ? pick(bag) : kind == 1 ? pick(wearable_loose) : kind == 2 ? pick(worn) : pick(loose);
            Json data{{"inventory_item_id", item["id"]}};
            if (kind == 0) data["new_slot_position"] = static_cast<int>(rng() % 60);
            request = Json{{"action", SoakTally::INVENTORY_ACTIONS[static_cast<std::size_t>(kind)]}, {"data", data}};
            view_->inventory_waiting = true;
            ++view_->inventory_sent;
            view_->tally->inventory_sent[static_cast<std::size_t>(kind)].fetch_add(1);
        }
    }
    client_.send_json(request);
}

bool BotPlayer::_soak_barrier() {
    std::unique_lock lock(view_->mutex);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The inventory request in flight first, then one more fetch: the server answers one connection's
    // requests in order, so its reply comes after the answers to everything sent before it.
    if (!view_->changed.wait_until(lock, deadline, [&] { return !view_->inventory_waiting; })) {
        view_->tally->problem("bot " + std::to_string(index_) + ": an inventory request was not answered");
        return false;
    }
    const long long fetch = ++view_->fetches_sent;
    lock.unlock();
    client_.send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
    lock.lock();
    if (!view_->changed.wait_until(lock, deadline, [&] { return view_->fetches_answered >= fetch; })) {
        view_->tally->problem("bot " + std::to_string(index_) + ": no inventory after " +
                              std::to_string(view_->fetches_sent - view_->fetches_answered) + " fetches");
        return false;
    }
    if (view_->attacks_answered != view_->attacks_sent)
        view_->tally->problem("bot " + std::to_string(index_) + ": " + std::to_string(view_->attacks_sent) +
                              " attacks, " + std::to_string(view_->attacks_answered) + " answered");
    if (view_->inventory_answered != view_->inventory_sent)
        view_->tally->problem("bot " + std::to_string(index_) + ": " + std::to_string(view_->inventory_sent) +
                              " inventory requests, " + std::to_string(view_->inventory_answered) + " answered");
    view_->attacks_sent = view_->attacks_answered = 0;
    view_->inventory_sent = view_->inventory_answered = 0;
    view_->inventory_stale = false;
    view_->tally->barriers.fetch_add(1);
    return true;
}

void BotPlayer::_soak_log_out() {
    _soak_barrier();
    client_.close();
    view_->tally->logouts.fetch_add(1);
    std::lock_guard lock(view_->mutex);
    view_->fetches_sent = view_->fetches_answered = 0;
    view_->inventory_waiting = false;
}

bool BotPlayer::_soak_log_in(const std::atomic<bool>& stop) {
    SoakTally& tally = *view_->tally;
    // At most as many logins at once as the server has hashing workers: the bots take turns rather
    // than all landing on the server when a pause for a memory reading ends.
    for (;;) {
        if (stop.load()) return false;
        int in_flight = tally.logins_in_flight.load();
        if (!tally.hold_logins.load() && in_flight < SoakTally::MAX_LOGINS_IN_FLIGHT &&
            tally.logins_in_flight.compare_exchange_weak(in_flight, in_flight + 1))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The connection was closed: this send opens a new one, on which the client first logs in again
    // with the remembered name and password, and only then asks to enter the world.
    auto entered = client_.request(Json{{"action", "select_character"}, {"data", {{"char_id", char_id_}}}},
                                   std::string("enter_game_ok"), 10);
    tally.logins_in_flight.fetch_sub(1);
    if (!entered || !client_.logged_in()) {
        tally.problem("bot " + std::to_string(index_) + ": could not log in and enter again");
        return false;
    }
    tally.logins.fetch_add(1);
    _entered(*entered);
    return true;
}

void BotPlayer::soak(const std::atomic<bool>& stop, unsigned seed) {
    std::mt19937 rng(seed);
    // A few seconds in the world between logins: each login costs the server a password hash of
    // tens of megabytes and milliseconds, and a loaded machine must still answer it within 5 s.
    std::uniform_real_distribution<double> stay(5.0, 9.0);
    long long n = 0;
    auto next = Clock::now();
    while (!stop.load()) {
        const auto arrived = Clock::now();
        const double stay_for = stay(rng);
        auto last_inventory = arrived;
        while (!stop.load() && seconds_since(arrived) < stay_for) {
            _soak_step(n++);
            if (seconds_since(last_inventory) >= INVENTORY_PAUSE) {
                _soak_inventory(rng);
                last_inventory = Clock::now();
            }
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(STEP_SECONDS));
            if (next < Clock::now()) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
        _soak_log_out();
        if (stop.load()) break;
        if (!_soak_log_in(stop)) break;
        next = Clock::now();
    }
}

}  // namespace vd::bench

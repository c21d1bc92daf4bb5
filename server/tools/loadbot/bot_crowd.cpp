/*
 * Drives the crowd of load bots. enter() signs every bot in, writing its character's place to the
 * database before it enters. step() then sends each bot's report in turn and moves the same
 * character in the InterestGrid mirror. At the end, traffic(), closed() and check_line() collect
 * what the receivers and the full bots saw. Full members and their AreaChecks are created in the
 * same order, so the c-th full member matches checks_[c]. timing_ is switched on only after every
 * bot has entered.
 */
#include "bot_crowd.h"

#include "bot_motion.h"
#include "server/db/character_store.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>
#include <thread>

namespace vd::bench {

BotCrowd::BotCrowd(const BotsRun& run, DeliveryClock& clock)
    : run_(run), map_(run.players, run.spread), clock_(clock),
      mirror_(map_.pixel_width(), double(LoadMap::ROWS) * LoadMap::TILE) {}

std::optional<std::string> BotCrowd::enter() {
    Database db(run_.db_path);
    CharacterStore characters(db);
    // Two receiving threads, each with every other fast bot, reading each from its entry on: a bot
    // whose lines wait unread would make the server hold them.
    for (int r = 0; r < 2; ++r) receivers_.push_back(std::make_unique<BotReceiver>());
    for (int i = 0; i < run_.players; ++i) {
        // With full_every 20 and 200 players, bots 0, 20, …, 180 are full, ten in all; a value of
        // zero or less makes every bot full.
        const bool full = i % std::max(1, run_.full_every) == 0;
        if (full) checks_.push_back(std::make_unique<AreaCheck>());
        // The bot calls this between creating its character and entering. It writes the bot's map
        // place so the character enters there, and gives a full bot's check its own id.
        const auto place = [&, i, full](long long char_id, const Json& stats) {
            const auto [x, y] = map_.place(i);
            characters.save_state(char_id, x, y, "right", stats);
            if (full) checks_.back()->set_own_id(char_id);
        };
        Member m;
        bool entered = false;
        if (full) {
            m.full = std::make_unique<BotPlayer>(i, run_.port, clock_);
            m.full->listen(*checks_.back(), timing_);
            entered = m.full->enter(place);
            if (entered) {
                m.char_id = m.full->char_id();
                m.home_x = m.full->home_x();
                m.home_y = m.full->home_y();
            }
        } else {
            m.fast = std::make_unique<FastBot>(i, run_.port, clock_, timing_);
            entered = m.fast->enter(place);
            if (entered) {
                m.char_id = m.fast->char_id();
                m.home_x = m.fast->entered_x();
                m.home_y = m.fast->entered_y();
                // Fast bots are shared between the two receivers by index parity: even indices go
                // to the first receiver, odd ones to the second.
                receivers_[static_cast<std::size_t>(i) % receivers_.size()]->add(*m.fast);
            }
        }
        // The first bot that cannot enter ends entry; the bots already entered stay in members_.
        if (!entered) return "player " + std::to_string(i) + " could not enter the world";
        members_.push_back(std::move(m));
    }
    // Each character is registered under its position in members_, which equals the bot index used
    // as the slot in on_sent.
    for (std::size_t i = 0; i < members_.size(); ++i) clock_.add_sender(members_[i].char_id, i);
    timing_.store(true, std::memory_order_release);
    return std::nullopt;
}

void BotCrowd::step(long long n, Clock::duration spacing, Clock::time_point& next) {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        _step(members_[i], static_cast<int>(i), n);
        // Zero spacing sends the reports back to back. Otherwise each report waits for next, which
        // moves by spacing from its previous value, so sleep overshoot does not add up.
        if (spacing == Clock::duration::zero()) continue;
        next += spacing;
        std::this_thread::sleep_until(next);
    }
}

void BotCrowd::_step(Member& m, int index, long long n) {
    const double x = BotMotion::x(m.home_x, index, n, run_.spread);
    if (m.full) {
        m.full->step(n, x);  // sent with the client's own connection
    } else {
        _fast_step(m, index, n, x);
    }
    mirror_.place(m.char_id, x, m.home_y);
    // While counting is on, the mover's audience in the mirror gives the number of updates this
    // report should bring.
    if (counting_) expected_ += mirror_.seen_by(m.char_id).size();
}

void BotCrowd::_fast_step(Member& m, int index, long long n, double x) {
    clock_.on_sent(static_cast<std::size_t>(index), x);
    char line[256];
    // %.17g prints every digit of x, so the tiny per-step fraction that makes each report unique
    // survives to the receiving side.
    const int len = std::snprintf(line, sizeof line,
                                  "{\"action\":\"update_state\",\"data\":{\"position\":[%.17g,%.17g],"
                                  "\"direction\":\"%s\",\"map_id\":%lld}}\n",
                                  x, m.home_y, BotMotion::facing_right(index, n) ? "right" : "left", m.fast->map_id());
    m.fast->send_line(std::string_view(line, static_cast<std::size_t>(len)));
    const auto& enemies = m.fast->enemy_ids();
    if (!BotMotion::attacks(index, n) || enemies.empty()) return;
    // Targets rotate every ten steps: index 3 at step 27 attacks (27 + 3 is divisible by 10), and
    // with 4 enemies it picks enemies[(2 + 3) % 4], which is enemies[1].
    const long long target = enemies[static_cast<std::size_t>(n / 10 + index) % enemies.size()];
    const int attack_len = std::snprintf(line, sizeof line,
                                         "{\"action\":\"attack\",\"data\":{\"target_id\":%lld,\"position\":[%.0f,%.0f],"
                                         "\"direction\":\"right\"}}\n",
                                         target, std::trunc(x), std::trunc(m.home_y));
    m.fast->send_line(std::string_view(line, static_cast<std::size_t>(attack_len)));
}

BotCrowd::Traffic BotCrowd::traffic() const {
    Traffic t;
    for (const auto& r : receivers_) {
        const ReceiveTally& x = r->tally();
        // Each counter is loaded on its own, so the sums are not one instantaneous snapshot of all
        // receivers.
        t.bytes += x.bytes.load();
        t.player_update_bytes += x.player_update_bytes.load();
        t.enemy_update_bytes += x.enemy_update_bytes.load();
        t.lines += x.lines.load();
        t.spawns += x.spawns.load();
        t.despawns += x.despawns.load();
    }
    return t;
}

std::size_t BotCrowd::closed() const {
    std::size_t n = 0;
    for (const auto& r : receivers_) n += r->closed();
    return n;
}

std::string BotCrowd::check_line() const {
    std::size_t faults = 0, mismatched = 0, shown = 0, updates = 0, spawns = 0, despawns = 0;
    std::string first;
    std::size_t c = 0;
    for (const Member& m : members_) {
        if (!m.full) continue;
        // c advances only on full members, so it stays aligned with checks_.
        const AreaCheck::Result r = checks_[c++]->result();
        faults += r.faults;
        // Keeps the first non-empty fault text among the full bots, in member order.
        if (first.empty()) first = r.first_fault;
        const auto& expected = mirror_.sees(m.char_id);
        // A full bot counts as a mismatch when the mirror's set for it differs in any id from the
        // set its AreaCheck ended with.
        mismatched += std::set<long long>(expected.begin(), expected.end()) == r.shown ? 0 : 1;
        shown += r.shown.size();
        updates += r.updates;
        spawns += r.spawns;
        despawns += r.despawns;
    }
    return "full_bots=" + std::to_string(checks_.size()) + " updates=" + std::to_string(updates) + " spawns=" +
           std::to_string(spawns) + " despawns=" + std::to_string(despawns) + " players_shown=" + std::to_string(shown) +
           " faults=" + std::to_string(faults) + " area_mismatches=" + std::to_string(mismatched) +
           (first.empty() ? "" : " first_fault=\"" + first + "\"");
}

void BotCrowd::stop() {
    // The receivers are destroyed before the full bots drop their handlers and close.
    receivers_.clear();
    for (Member& m : members_)
        if (m.full) m.full->stop();
}

}  // namespace vd::bench

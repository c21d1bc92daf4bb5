#include "server/handlers/character_handler.h"

#include "common/print_line.h"
#include "server/core/account_rules.h"

namespace vd {

namespace {
Json name_valid(bool ok, const std::string& reason = {}) {
    Json m{{"action", "name_valid"}, {"ok", ok}};
    if (!ok) m["reason"] = reason;
    return m;
}
}  // namespace

void CharacterHandler::add_routes(ActionTable& table) {
    using Needs = ActionTable::Needs;
    table.add("check_name", {Needs::account, nullptr, [this](const Request& r) { handle_check_name(r.session, r.data); }});
    table.add("create_character",
              {Needs::account, nullptr, [this](const Request& r) { handle_create_character(r.session, r.data); }});
    table.add("delete_character",
              {Needs::account, nullptr, [this](const Request& r) { handle_delete_character(r.session, r.data); }});
    table.add("select_character",
              {Needs::account, nullptr, [this](const Request& r) { handle_select_character(r.session, r.data); }});
}

Json CharacterHandler::starting_stats() {
    // SPD, JMP and GRAVITY are pixels per frame at 60 frames a second: 6 px a frame runs 360 px a
    // second, and a jump of 18 under 0.7 rises about 230 px in 0.85 s, well over the first tier of
    // platforms (128 px above the ground).
    return Json{{"Level", 1},   {"HP", 100},       {"MAX_HP", 100}, {"MP", 50},   {"STR", 10}, {"DEX", 10},
                {"INT", 10},    {"END", 10},       {"VIT", 10},     {"ATT", 10},  {"DEF", 4},  {"ATT_SPD", 1.0},
                {"SPD", 6.0},   {"JMP", 18.0},     {"GRAVITY", 0.7}, {"gold", 0}};
}

std::optional<CharacterRow> CharacterHandler::_own_character(const SessionPtr& session, const Json& data) {
    auto id = get_integer(data, "char_id");
    if (!id || !session->account_id || deleting_->count(*id)) return std::nullopt;
    auto row = ctx_.characters.find(*id);
    if (!row || row->account_id != *session->account_id) return std::nullopt;
    return row;
}

void CharacterHandler::handle_check_name(const SessionPtr& session, const Json& data) {
    auto name = get_string(data, "name");
    if (!name) {
        session->send_json(name_valid(false, "Invalid name"));
        return;
    }
    if (auto refusal = check_character_name(*name)) {
        session->send_json(name_valid(false, *refusal));
        return;
    }
    if (ctx_.characters.name_taken(*name)) {
        session->send_json(name_valid(false, "Name is already taken"));
        return;
    }
    session->send_json(name_valid(true));
}

void CharacterHandler::handle_create_character(const SessionPtr& session, const Json& data) {
    auto name = get_string(data, "name");
    if (!name) return session->send_json(error_message("Missing character name"));
    if (auto refusal = check_character_name(*name)) return session->send_json(error_message(*refusal));
    const std::string gender = string_or(data, "gender", "Male");
    if (gender != "Male" && gender != "Female") return session->send_json(error_message("Gender must be Male or Female"));

    CharacterRow row;
    const Json* hair = find_field(data, "hair");
    if (hair && !hair->is_null()) {
        if (!hair->is_string()) return session->send_json(error_message("Invalid hair style"));
        const std::string style = hair->get<std::string>();
        const bool known = hair_styles_.empty() ? is_safe_folder_name(style) : hair_styles_.count(style) != 0;
        if (!known) return session->send_json(error_message("Invalid hair style"));
        row.hair = style;
    }
    const Json* colour = find_field(data, "hair_color");
    if (colour && !colour->is_null()) {
        if (!colour->is_string() || !is_safe_folder_name(colour->get<std::string>()))
            return session->send_json(error_message("Invalid hair colour"));
        row.hair_color = colour->get<std::string>();
    }
    if (ctx_.characters.count_for_account(*session->account_id) >= MAX_CHARACTERS)
        return session->send_json(error_message("This account already has the most characters it can hold"));

    row.account_id = *session->account_id;
    row.name = *name;
    row.gender = gender;
    row.gear = Json{{"feet", "Shoes 01 - Shoes"}, {"pants", "Pants 03 - Pants"}, {"armor", "Shirt 04 - T-shirt"}};
    row.stats = starting_stats();
    row.map_id = World::DEFAULT_MAP_ID;
    std::tie(row.x, row.y) = ctx_.world.start_position(row.map_id);
    // The character and its starting items are made together or not at all.
    Database::Transaction tx(ctx_.db);
    auto id = ctx_.characters.create(row);
    if (!id) return session->send_json(error_message("Name is already taken"));
    row.id = *id;
    ctx_.inventory.give_starting_items(row.id);
    tx.commit();
    print_line("[Server] Character created: " + row.name);
    session->send_json(Json{{"action", "character_created"}, {"character", row.to_record()}});
}

void CharacterHandler::handle_delete_character(const SessionPtr& session, const Json& data) {
    auto row = _own_character(session, data);
    if (!row) return session->send_json(error_message("Character not found"));
    if (session->char_id == row->id) {
        ctx_.world.leave(row->id);
        session->char_id.reset();
    }
    ctx_.world.forget(row->id);
    // Behind the writes still queued for the character (they name its rows); answered once done,
    // and until then no request finds it (an entry meanwhile would queue writes for a deleted row).
    const long long id = row->id;
    const long long account_id = row->account_id;
    deleting_->insert(id);
    asio::io_context& io = ctx_.io;
    ctx_.writer.post(
        "the deletion of character " + std::to_string(id),
        [id, account_id](Database& db) { CharacterStore(db).remove(id, account_id); },
        [deleting = deleting_, &io, session, id] {
            asio::post(io, [deleting, session, id] {
                deleting->erase(id);
                session->send_json(Json{{"action", "delete_character_ok"}, {"char_id", id}});
            });
        });
}

void CharacterHandler::handle_select_character(const SessionPtr& session, const Json& data) {
    auto row = _own_character(session, data);
    if (!row) return session->send_json(error_message("Character not found"));
    if (!ctx_.world.may_enter(row->id, ctx_.clock_now()))
        return session->send_json(error_message("Entering too often; wait a few seconds"));
    if (session->char_id) {
        // Leave first: the character in play is newer than its saved row.
        std::optional<CharacterRow> live = ctx_.world.leave(*session->char_id);
        session->char_id.reset();
        if (live && live->id == row->id) row = std::move(live);
    }
    // The additions are asked for anew after every entry.
    session->features.reset();
    const std::uint64_t ticket = ++session->entry_ticket;
    _enter(session, row->id, ticket, ctx_.clock_now() + ENTRY_WAIT_SECONDS, false);
}

void CharacterHandler::_enter(const SessionPtr& session, long long char_id, std::uint64_t ticket, double give_up,
                              bool asked) {
    if (!session->is_open() || session->entry_ticket != ticket || session->char_id || !session->account_id) return;
    if (!ctx_.cluster.take_lease(char_id)) {
        // In the world on another server: that one saves it and closes its session, as a second
        // login does here.
        if (!asked) ctx_.cluster.ask_to_leave(char_id);
        if (ctx_.clock_now() > give_up) return session->send_json(error_message("Character is in play elsewhere"));
        auto timer = std::make_shared<asio::steady_timer>(ctx_.io, std::chrono::duration_cast<asio::steady_timer::duration>(
                                                                       std::chrono::duration<double>(ENTRY_RETRY_SECONDS)));
        timer->async_wait([this, timer, session, char_id, ticket, give_up](const asio::error_code& ec) {
            if (ec) return;
            try {
                _enter(session, char_id, ticket, give_up, true);
            } catch (const std::exception& e) {  // outside the router's guard: a database that is away
                print_line(std::string("[Server] Request select_character failed: ") + e.what());
                session->send_json(error_message("Server error"));
            }
        });
        return;
    }
    // Read once the lease is held: whatever the last holder saved is in the row. What this server
    // has queued and not written is taken first, so that a write ending meanwhile is in the read.
    const SaveWriter::Queued queued = ctx_.writer.queued(char_id);
    auto row = ctx_.characters.find(char_id);
    if (!row || row->account_id != *session->account_id) return session->send_json(error_message("Character not found"));
    Json reply = ctx_.world.enter(session, std::move(*row), queued, ctx_.clock_now());
    session->char_id = get_integer(reply["player_data"], "id");
    session->send_json(reply);
}

}  // namespace vd

/*
 * Handles the login and signup requests of a connection that is not yet logged in. Each request
 * checks its fields on the event loop, sets the session's login_pending flag, and posts the slow
 * password check or hash to the worker pool with the password moved into the task. The result is
 * posted back to the event loop, where _finish_login or _finish_signup clears the flag and
 * answers. A successful login first closes any other session holding the account through
 * _take_over, then records this session in ctx_.account_sessions. give_up_character closes a
 * session in the same way when its character has been entered on another server.
 */
#include "server/handlers/account_handler.h"

#include "common/print_line.h"
#include "server/core/account_rules.h"

#include <sodium.h>

namespace vd {

namespace {

Json login_failed(const std::string& reason) { return Json{{"action", "login_failed"}, {"reason", reason}}; }
Json signup_failed(const std::string& reason) { return Json{{"action", "signup_failed"}, {"reason", reason}}; }

// Wipes a copy of a password once it is no longer needed.
void wipe(std::string& secret) {
    // sodium_memzero overwrites the bytes before clear(), so the buffer the string keeps no longer
    // holds the password.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

Json AccountHandler::character_list(long long account_id, const std::string& username) {
    Json characters = Json::array();
    // Each row becomes a record through to_record, in the order list_for_account returns them.
    for (const CharacterRow& row : ctx_.characters.list_for_account(account_id)) characters.push_back(row.to_record());
    return Json{{"action", "character_list"},
                {"user", {{"id", account_id}, {"username", username}}},
                {"characters", std::move(characters)}};
}

void AccountHandler::handle_login(const SessionPtr& session, const Json& data) {
    auto username = get_string(data, "username");
    auto password = get_string(data, "password");
    if (!username || !password) {
        session->send_json(login_failed("Missing username or password"));
        return;
    }
    // Only the name is trimmed; the throttle, the lookup and the login all use the trimmed form,
    // while the password is kept as sent.
    const std::string name = trim(*username);
    // Only one login or signup runs per session at a time; the flag stays set until _finish_login
    // or _finish_signup runs on the event loop.
    if (session->login_pending) {
        wipe(*password);
        session->send_json(login_failed("A login is already in progress"));
        return;
    }
    // An empty name, one over 64 characters, or a password over MAX_PASSWORD is refused before any
    // lookup or hashing, with the same words as a wrong password.
    if (name.empty() || name.size() > 64 || password->size() > MAX_PASSWORD) {
        wipe(*password);
        session->send_json(login_failed("Invalid username or password"));
        return;
    }
    if (ctx_.throttle.blocked(name, ctx_.clock_now())) {
        wipe(*password);
        session->send_json(login_failed("Too many failed attempts; try again in a minute"));
        return;
    }
    // The account is looked up on the event loop, and a copy is carried into the worker task, so
    // the worker only hashes.
    std::optional<AccountRow> account = ctx_.accounts.find_by_username(name);
    session->login_pending = true;
    // Argon2id takes tens of milliseconds: verify on the worker pool, finish on the event loop.
    asio::post(ctx_.workers, [this, session, name, account, secret = std::move(*password)]() mutable {
        // With no account of that name, verify_dummy still does the hashing work and ok is false,
        // so an unknown name costs as much as a wrong password.
        const bool ok = account ? ctx_.hasher.verify(account->password_hash, secret)
                                : (ctx_.hasher.verify_dummy(secret), false);
        wipe(secret);
        asio::post(ctx_.io, [this, session, name, account, ok] { _finish_login(session, name, account, ok); });
    });
}

void AccountHandler::_finish_login(const SessionPtr& session, const std::string& username,
                                   std::optional<AccountRow> account, bool password_ok) {
    // Cleared before any other step, so every outcome, including a closed session, frees the
    // session for its next request.
    session->login_pending = false;
    if (!password_ok || !account) {
        // An unknown name and a wrong password both count as a failure against the name and get
        // the same answer.
        ctx_.throttle.record_failure(username, ctx_.clock_now());
        session->send_json(login_failed("Invalid username or password"));
        return;
    }
    ctx_.throttle.record_success(username);
    // A connection that closed while the hash ran gets no login, though the throttle has already
    // recorded the success.
    if (!session->is_open()) return;
    // A session already logged in to a different account gives that one up: its character leaves
    // the world and the old account's entry is removed.
    if (session->account_id && *session->account_id != account->id) {
        if (session->char_id) ctx_.world.leave(*session->char_id);
        session->char_id.reset();
        ctx_.account_sessions.erase(*session->account_id);
    }
    // Another session on this account is closed before this one is recorded for it; the same
    // session logging in again is left alone by _take_over's check.
    _take_over(account->id, session);
    session->account_id = account->id;
    session->username = account->username;
    session->features.reset();
    ctx_.account_sessions[account->id] = session;
    print_line("[Server] Login: " + account->username);
    session->send_json(character_list(account->id, account->username));
}

void AccountHandler::_take_over(long long account_id, const SessionPtr& session) {
    auto it = ctx_.account_sessions.find(account_id);
    // There is nothing to take over when no session holds the account, or when this very session
    // does.
    if (it == ctx_.account_sessions.end() || it->second == session) return;
    SessionPtr old = it->second;
    ctx_.account_sessions.erase(it);
    if (old->char_id) ctx_.world.leave(*old->char_id);
    old->char_id.reset();
    old->account_id.reset();
    // The old connection is told why, and is closed once its queued output has been sent.
    old->send_json(error_message("Logged in from another connection"));
    old->close_after_flush();
}

void AccountHandler::add_routes(ActionTable& table) {
    // Neither route needs a login or an opted-in feature.
    table.add("login", {ActionTable::Needs::nothing, nullptr, [this](const Request& r) { handle_login(r.session, r.data); }});
    table.add("signup", {ActionTable::Needs::nothing, nullptr, [this](const Request& r) { handle_signup(r.session, r.data); }});
}

void AccountHandler::give_up_character(long long char_id) {
    OnlinePlayer* player = ctx_.world.player(char_id);
    if (!player) return;  // gone already: its queued save gives the lease back
    SessionPtr old = player->session;
    ctx_.world.leave(char_id);
    if (!old) return;
    old->char_id.reset();
    // The entry is erased only while it still points to the old session, so a newer session of the
    // same account keeps its place.
    if (old->account_id) {
        auto it = ctx_.account_sessions.find(*old->account_id);
        if (it != ctx_.account_sessions.end() && it->second == old) ctx_.account_sessions.erase(it);
    }
    old->account_id.reset();
    old->send_json(error_message("Logged in from another connection"));
    old->close_after_flush();
}

void AccountHandler::handle_signup(const SessionPtr& session, const Json& data) {
    SignupForm form;
    auto first = get_string(data, "first_name");
    auto last = get_string(data, "last_name");
    auto user = get_string(data, "username");
    auto email = get_string(data, "email");
    auto password = get_string(data, "password");
    auto confirm = get_string(data, "confirm_password");
    // If any field is missing, the whole form is refused before anything is trimmed or kept.
    if (!first || !last || !user || !email || !password || !confirm) {
        session->send_json(signup_failed("Missing fields"));
        return;
    }
    form.first_name = trim(*first);
    form.last_name = trim(*last);
    form.username = trim(*user);
    form.email = trim(*email);
    // The passwords are moved, not trimmed: spaces count as part of a password.
    form.password = std::move(*password);
    form.confirm_password = std::move(*confirm);
    auto refusal = check_signup(form);
    // The refusals are tried in order and the first one is kept, so the store is asked only when
    // the earlier checks passed.
    if (!refusal && ctx_.accounts.username_taken(form.username)) refusal = "Username already taken";
    if (!refusal && ctx_.accounts.email_taken(form.email)) refusal = "Email already registered";
    if (!refusal && session->login_pending) refusal = "A request is already in progress";
    // The confirmation is no longer needed once check_signup has compared it, so it is wiped on
    // both paths.
    wipe(form.confirm_password);
    if (refusal) {
        wipe(form.password);
        session->send_json(signup_failed(*refusal));
        return;
    }
    session->login_pending = true;
    // password_hash is left empty here and filled on the worker.
    NewAccount account{form.first_name, form.last_name, form.username, form.email, {}};
    asio::post(ctx_.workers, [this, session, account, secret = std::move(form.password)]() mutable {
        std::string hash;
        try {
            // A hash that throws leaves hash empty, and _finish_signup reads an empty hash as a
            // failure.
            hash = ctx_.hasher.hash(secret);
        } catch (const std::exception&) {
        }
        wipe(secret);
        account.password_hash = std::move(hash);
        asio::post(ctx_.io, [this, session, account = std::move(account)]() mutable { _finish_signup(session, std::move(account)); });
    });
}

void AccountHandler::_finish_signup(const SessionPtr& session, NewAccount account) {
    session->login_pending = false;
    if (account.password_hash.empty()) {
        session->send_json(signup_failed("The server could not create the account"));
        return;
    }
    // Any false from create is answered as a name or email that is already taken, which also
    // covers one registered while the hash ran.
    if (!ctx_.accounts.create(account)) {
        session->send_json(signup_failed("Username or email already taken"));
        return;
    }
    print_line("[Server] New account: " + account.username);
    session->send_json(Json{{"action", "signup_ok"}});
}

}  // namespace vd

/*
 * Runs talking and trading with map NPCs. attach hooks each MapNpc's click and remembers its look,
 * and talk_to sends npc_talk and remembers which NPC was asked. handle_message opens a
 * DialogueWindow for the matching npc_dialogue and applies shop_bought or shop_sold to the gold.
 * handle_event gives input to an open dialogue, or else to an open ShopWindow, whose requests
 * _send_request turns into shop_buy or shop_sell. The pending talk and pending trade tie each
 * reply to its request; with server_trades_ false, no talk is sent and no reply is taken.
 */
#include "npc/npc_interaction.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "gfx/image.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

namespace {

constexpr SDL_Color PROMPT_BAND{12, 14, 24, 190};
constexpr SDL_Color PROMPT_KEY{255, 214, 110, 255};
constexpr SDL_Color PROMPT_TEXT{240, 240, 240, 255};

// Builds a synthetic key press so pad buttons go through the same handlers as the keyboard.
SDL_Event key_event(SDL_Keycode key, bool shift) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    return event;
}

std::optional<long long> gold_of(const Json& data) {
    const auto gold = get_integer(data, "gold");
    // A missing, negative or over-MAX_GOLD value rejects the whole trade reply.
    if (!gold || *gold < 0 || *gold > NpcInteraction::MAX_GOLD) return std::nullopt;
    return gold;
}

}  // namespace

NpcInteraction::NpcInteraction(std::function<void(const Json&)> send, bool server_trades, Fonts fonts)
    : send_(std::move(send)), server_trades_(server_trades), fonts_(std::move(fonts)) {}

void NpcInteraction::attach(NpcGroup& group) {
    for (auto& npc : group) {
        auto* map_npc = dynamic_cast<MapNpc*>(npc.get());
        if (!map_npc) continue;
        looks_[map_npc->placement().npc_id] = map_npc->placement().look;
        // The callback keeps this pointer, so the interaction must outlive the NPCs it is attached
        // to; a click from out of reach does nothing.
        map_npc->on_click([this](const MapNpc& clicked) {
            if (clicked.placement().in_reach(player_.x, player_.y, player_.w, player_.h)) talk_to(clicked);
        });
    }
}

const MapNpc* NpcInteraction::in_reach(const NpcGroup& group) const {
    const MapNpc* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    const double cx = player_.x + player_.w / 2;
    for (const auto& npc : group) {
        const auto* map_npc = dynamic_cast<const MapNpc*>(npc.get());
        if (!map_npc) continue;
        const NpcPlacement& place = map_npc->placement();
        if (!place.in_reach(player_.x, player_.y, player_.w, player_.h)) continue;
        // Only horizontal distance counts. With the player at x 100 and width 20 (centre 110), an
        // NPC centred at 100 beats one centred at 140, and on a tie the earlier NPC in the group
        // wins.
        const double distance = std::fabs(place.x + place.width / 2 - cx);
        if (distance < best) {
            best = distance;
            nearest = map_npc;
        }
    }
    return nearest;
}

void NpcInteraction::note_reach(const NpcGroup& group) {
    const MapNpc* near = server_trades_ ? in_reach(group) : nullptr;
    const std::optional<long long> id = near ? std::optional<long long>(near->placement().npc_id) : std::nullopt;
    // A line prints only when a different NPC becomes the nearest, not when the player leaves
    // reach.
    if (near && id != in_reach_) print_line("[NPC] In reach: " + near->placement().name);
    in_reach_ = id;
}

void NpcInteraction::talk_nearest(const NpcGroup& group) {
    if (const MapNpc* npc = in_reach(group)) talk_to(*npc);
}

void NpcInteraction::talk_to(const MapNpc& npc) {
    if (!server_trades_) {
        print_line("[NPC] " + npc.placement().name + " has nothing to say to you here");
        return;
    }
    // Remembered so that _open_dialogue accepts only this NPC's answer; a newer talk replaces it.
    pending_talk_ = npc.placement().npc_id;
    send_(Json{{"action", "npc_talk"}, {"data", {{"npc_id", npc.placement().npc_id}}}});
}

bool NpcInteraction::handle_message(const std::string& action, const Json& message, Json& player_stats) {
    // Returning false lets the caller handle these actions itself when the server does not trade.
    if (!server_trades_) return false;
    const Json data = object_or_empty(message, "data");
    if (action == "npc_dialogue") {
        _open_dialogue(data);
        return true;
    }
    if (action == "shop_bought") {
        _traded(TradeEvent::Kind::bought, data, player_stats);
        return true;
    }
    if (action == "shop_sold") {
        _traded(TradeEvent::Kind::sold, data, player_stats);
        return true;
    }
    return false;
}

void NpcInteraction::_open_dialogue(const Json& data) {
    std::string problem;
    std::optional<NpcDialogue> dialogue = NpcDialogue::parse(data, problem, &InventoryItem::load_icon);
    if (!dialogue) {
        print_line("[!] Ignored malformed npc_dialogue from the server: " + problem);
        return;
    }
    // Only the NPC the player spoke to answers.
    if (!pending_talk_ || *pending_talk_ != dialogue->npc_id) {
        print_line("[!] Ignored npc_dialogue nobody asked for");
        return;
    }
    pending_talk_.reset();
    SharedSurface portrait;
    // Portraits are cached by look, so NPCs that share a look load the file once.
    if (auto look = looks_.find(dialogue->npc_id); look != looks_.end() && !look->second.empty()) {
        SharedSurface& cached = portraits_[look->second];
        if (!cached) cached = share(load_asset_or_report("images/npcs/" + look->second + "/portrait.png"));
        portrait = cached;
    }
    // Opening a dialogue closes any shop and replaces any dialogue already open.
    shop_.reset();
    print_line("[NPC] " + dialogue->name + " talks to you");
    dialogue_ = std::make_unique<DialogueWindow>(std::move(*dialogue), std::move(portrait));
}

void NpcInteraction::_traded(TradeEvent::Kind kind, const Json& data, Json& player_stats) {
    const std::optional<long long> gold = gold_of(data);
    if (!gold) {
        print_line(std::string("[!] Ignored malformed ") + (kind == TradeEvent::Kind::bought ? "shop_bought" : "shop_sold") +
                   " from the server");
        return;
    }
    // The gold from the reply replaces the stored value outright rather than being added to it.
    if (!player_stats.is_object()) player_stats = Json::object();
    player_stats["gold"] = *gold;
    std::string text;
    if (kind == TradeEvent::Kind::bought) {
        const Json item = object_or_empty(data, "item");
        const std::string name = printable(string_or(object_or_empty(item, "seed_data"), "name", "an item"));
        // The quantity comes from the request that was sent, since the reply is not read for it,
        // and counts as 1 when none is pending. Three potions give "Bought 3 x Potion"; one sold
        // piece gives "Sold 1 piece".
        const int quantity = pending_trade_ ? pending_trade_->quantity : 1;
        text = "Bought " + (quantity > 1 ? std::to_string(quantity) + " x " : std::string()) + name;
    } else {
        const int quantity = pending_trade_ ? pending_trade_->quantity : 1;
        text = "Sold " + std::to_string(quantity) + (quantity > 1 ? " pieces" : " piece");
    }
    pending_trade_.reset();
    text = text.substr(0, MAX_REASON_BYTES);
    print_line("[Shop] " + text + "; gold now " + std::to_string(*gold));
    // The shop window, the trade listener and the bag listener are told in this order, each only
    // if it is set.
    if (shop_) shop_->show_done(text);
    if (on_trade_) on_trade_(TradeEvent{kind, *gold});
    if (on_bag_changed_) on_bag_changed_();
}

bool NpcInteraction::handle_failure(const std::string& action, const Json& message) {
    if (action != "shop_refused") return false;
    std::string reason = printable(string_or(message, "message", "The merchant refused"));
    if (reason.size() > MAX_REASON_BYTES) reason.resize(MAX_REASON_BYTES);
    pending_trade_.reset();
    // Both pending requests are dropped, so a later npc_dialogue is ignored until the player talks
    // again.
    pending_talk_.reset();
    if (shop_) shop_->show_refusal(reason);
    return true;
}

void NpcInteraction::close() {
    dialogue_.reset();
    shop_.reset();
}

std::optional<SDL_Event> NpcInteraction::_pad_key(const SDL_Event& event, bool& shift) {
    shift = false;
    if (event.type != SDL_CONTROLLERBUTTONDOWN) return std::nullopt;
    switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: return key_event(SDLK_RETURN, false);
        // X stands for Shift+Enter. shift is reported separately because handle_event otherwise
        // reads the shift state from SDL_GetModState, which a made-up event does not change.
        case SDL_CONTROLLER_BUTTON_X: shift = true; return key_event(SDLK_RETURN, true);
        case SDL_CONTROLLER_BUTTON_B: return key_event(SDLK_ESCAPE, false);
        case SDL_CONTROLLER_BUTTON_Y: return key_event(SDLK_TAB, false);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return key_event(SDLK_UP, false);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return key_event(SDLK_DOWN, false);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return key_event(SDLK_LEFT, false);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return key_event(SDLK_RIGHT, false);
        default: return std::nullopt;
    }
}

void NpcInteraction::handle_event(const SDL_Event& raw, const std::map<long long, InventoryItem>& bag) {
    bool pad_shift = false;
    const std::optional<SDL_Event> pad = _pad_key(raw, pad_shift);
    const SDL_Event& event = pad ? *pad : raw;
    // An open dialogue takes every event, so the shop never sees input meant for the dialogue.
    if (dialogue_) {
        switch (dialogue_->handle_event(event)) {
            case DialogueWindow::Choice::closed: dialogue_.reset(); break;
            case DialogueWindow::Choice::trade: {
                // Copied before the reset, which destroys the window that owns the dialogue.
                NpcDialogue talk = dialogue_->dialogue();
                dialogue_.reset();
                // A merchant whose offer list is empty still gets a shop window, with no offers in
                // it.
                shop_ = std::make_unique<ShopWindow>(talk.npc_id, talk.name, talk.shop.value_or(std::vector<ShopOffer>{}));
                break;
            }
            case DialogueWindow::Choice::none: break;
        }
        return;
    }
    if (!shop_) return;
    const bool shift = pad_shift || (SDL_GetModState() & KMOD_SHIFT) != 0;
    const ShopWindow::Reply reply = shop_->handle_event(event, bag, shift);
    if (reply.close) {
        shop_.reset();
        return;
    }
    if (reply.request) _send_request(*reply.request);
}

void NpcInteraction::_send_request(const ShopWindow::Request& request) {
    if (!shop_) return;
    Json data = Json::object();
    data["npc_id"] = shop_->npc_id();
    if (request.kind == ShopWindow::Request::Kind::buy) {
        data["item_id"] = request.item_id;
        data["quantity"] = request.quantity;
        send_(Json{{"action", "shop_buy"}, {"data", std::move(data)}});
    } else {
        data["inventory_item_id"] = request.inventory_item_id;
        data["quantity"] = request.quantity;
        send_(Json{{"action", "shop_sell"}, {"data", std::move(data)}});
    }
    // Only one trade is tracked: a second request before the reply replaces the first, and its
    // quantity is what the reply's text will show.
    pending_trade_ = request;
}

void NpcInteraction::draw_world(SDL_Surface* world, const NpcGroup& group, NamePlates& plates, int cam_x, int cam_y,
                                const std::string& talk_key) {
    if (!world) return;
    for (const auto& npc : group) {
        const auto* map_npc = dynamic_cast<const MapNpc*>(npc.get());
        if (!map_npc) continue;
        const SDL_Point head = map_npc->head();
        plates.draw(world, map_npc->placement().name, NamePlates::NPC, head.x, head.y, cam_x, cam_y);
    }
    // The prompt shows only when the server trades, no window is open and a talk key is set.
    if (!server_trades_ || is_open() || talk_key.empty()) return;
    const MapNpc* near = in_reach(group);
    if (!near) return;
    // "E Talk to Mira" over the plate of the one in reach.
    const SDL_Surface* key = prompt_stamps_.get(fonts_.body, 0, talk_key, PROMPT_KEY);
    const SDL_Surface* text = prompt_stamps_.get(fonts_.body, 0, "Talk to " + near->placement().name, PROMPT_TEXT);
    if (!key || !text) return;
    // The band is as wide as the key, a 10-pixel gap, the text and 24 pixels of padding, so a
    // 12-wide key and 100-wide text give 146. It is centred on the head, 6 pixels above the raised
    // name plate.
    const int w = key->w + 10 + text->w + 24;
    const int h = std::max(key->h, text->h) + 10;
    const SDL_Point head = near->head();
    const int x = head.x - cam_x - w / 2;
    const int y = head.y - cam_y - plates.lift() - h - 6;
    fill_rounded_rect(world, SDL_Rect{x, y, w, h}, PROMPT_BAND, h / 2);
    draw_rect(world, SDL_Rect{x + 8, y + 4, key->w + 8, h - 8}, PROMPT_KEY, 2, 4);
    blit(key, world, x + 12, y + 5);
    blit(text, world, x + 12 + key->w + 10, y + 5);
}

void NpcInteraction::draw_windows(SDL_Surface* screen, long long gold, const std::map<long long, InventoryItem>& bag) {
    if (dialogue_) dialogue_->draw(screen, fonts_.title, fonts_.body);
    if (shop_) {
        int x = 0;
        int y = 0;
        // The mouse position, in window coordinates, goes to the shop for its pointer.
        SDL_GetMouseState(&x, &y);
        shop_->draw(screen, fonts_.title, fonts_.body, gold, bag, SDL_Point{x, y});
    }
}

}  // namespace vd

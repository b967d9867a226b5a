#include "gltf/constraint_head_extras.h"

#include <cmath>
#include <cstring>

#include "gltf/json_output.h"
#include "gltf/json_values.h"

namespace morvex {
namespace {

constexpr const char* HEAD_KEYS[] = {"debug_draw_size", "user_constraint_type", "user_constraint_id", "needs_feedback",
                                     "applied_impulse"};

bool is_head_key(const FieldKey<ConstraintState>& key) {
    for (const char* name : HEAD_KEYS)
        if (std::strcmp(name, key.key) == 0) return true;
    return false;
}

// Equal, zeros of the same sign.
bool is_default(const FieldKey<ConstraintState>& key, const ConstraintState& state) {
    const ConstraintState defaults;
    if (key.number)
        return state.*key.number == defaults.*key.number &&
               std::signbit(state.*key.number) == std::signbit(defaults.*key.number);
    if (key.integer) return state.*key.integer == defaults.*key.integer;
    return state.*key.flag == defaults.*key.flag;
}

bool append_head(const ConstraintState& state, std::string& head) {
    bool finite = true;
    for (const FieldKey<ConstraintState>& key : STATE_KEYS) {
        if (!is_head_key(key) || is_default(key, state)) continue;
        head += std::string(head.empty() ? "" : ",") + "\"" + key.key + "\":";
        if (key.number) {
            finite = append_number(head, state.*key.number) && finite;
        } else if (key.integer) {
            head += std::to_string(state.*key.integer);
        } else {
            head += state.*key.flag ? "true" : "false";
        }
    }
    return finite;
}

void read_head(simdjson::dom::element head, ConstraintState& state) {
    for (const FieldKey<ConstraintState>& key : STATE_KEYS) {
        if (!is_head_key(key)) continue;
        const auto value = head[key.key];
        std::int64_t integer = 0;
        if (key.number) {
            state.*key.number = value_or<double>(value, state.*key.number);
        } else if (key.integer) {
            if (value.get(integer) == simdjson::SUCCESS && integer >= INT32_MIN && integer <= INT32_MAX)
                state.*key.integer = static_cast<std::int32_t>(integer);
        } else {
            state.*key.flag = value_or<bool>(value, state.*key.flag);
        }
    }
}

}  // namespace

bool append_constraint_heads(const Scene& scene, std::string& members) {
    std::string heads;
    bool finite = true;
    for (const auto& entry : scene.constraints) {
        std::string head;
        finite = append_head(entry.second.record.state, head) && finite;
        if (head.empty()) continue;
        if (!heads.empty()) heads += ',';
        append_quoted(heads, entry.first);
        heads += ":{" + head + "}";
    }
    if (!heads.empty()) members += ",\"constraint_heads\":{" + heads + "}";
    return finite;
}

void read_constraint_heads(simdjson::dom::element root_extras, Scene& scene) {
    simdjson::dom::object heads;
    if (root_extras["constraint_heads"].get(heads) != simdjson::SUCCESS) return;
    for (const auto field : heads) {
        simdjson::dom::element head;
        const auto found = scene.constraints.find(std::string(field.key));
        if (found == scene.constraints.end() || field.value.get(head) != simdjson::SUCCESS) continue;
        read_head(head, found->second.record.state);
    }
}

}  // namespace morvex

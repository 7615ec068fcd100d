#include "platform/json_serializer.h"

namespace platform {

void JsonSerializer::dropNullMembers(nlohmann::json& json) {
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end();) {
            if (it->is_null()) {
                it = json.erase(it);
            } else {
                dropNullMembers(*it);
                ++it;
            }
        }
    } else if (json.is_array()) {
        for (nlohmann::json& element : json) {
            dropNullMembers(element);
        }
    }
}

} // namespace platform

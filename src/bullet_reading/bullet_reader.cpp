#include "bullet_reading/bullet_reader.h"

namespace morvex {

bool read_bullet(const unsigned char*, std::size_t, Scene&, std::string& error) {
    error = "Bullet reading is not built yet";
    return false;
}

}  // namespace morvex

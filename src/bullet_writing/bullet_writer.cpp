#include "bullet_writing/bullet_writer.h"

namespace morvex {

bool write_bullet(const Scene&, std::vector<char>&, std::string& error) {
    error = "Bullet writing is not built yet";
    return false;
}

}  // namespace morvex

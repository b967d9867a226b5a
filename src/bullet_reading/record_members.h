// Members of Bullet's collision object records that older versions' DNA
// lacks: the loader fills them with zeros, which are no values of the file.
#pragma once

namespace bParse {
class btBulletFile;
}

namespace morvex {

struct RecordMembers {
    bool rolling_friction = true;            // from 2.82 on
    bool contact_stiffness_damping = true;   // from 2.89 on (2.85 wrote them past its DNA)
    bool collision_filter = true;            // from 2.89 on
};

// What the file's DNA holds of the collision object record of either precision.
RecordMembers record_members(bParse::btBulletFile& file);

}  // namespace morvex

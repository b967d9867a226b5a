#include "bullet_reading/record_members.h"

#include <cstring>

#include <BulletFileLoader/bDNA.h>
#include <BulletFileLoader/btBulletFile.h>

namespace morvex {
namespace {

// A member of the struct of that name, or of none when the DNA has no such struct.
bool holds_member(bParse::bDNA& dna, const char* struct_name, const char* member) {
    const int index = dna.getReverseType(struct_name);
    if (index < 0) return false;
    const short* fields = dna.getStruct(index);
    for (int i = 0; i < fields[1]; ++i)
        if (std::strcmp(dna.getName(fields[2 + 2 * i + 1]), member) == 0) return true;
    return false;
}

bool collision_object_holds(bParse::bDNA& dna, const char* member) {
    return holds_member(dna, "btCollisionObjectFloatData", member) ||
           holds_member(dna, "btCollisionObjectDoubleData", member);
}

}  // namespace

RecordMembers record_members(bParse::btBulletFile& file) {
    bParse::bDNA& dna = *file.getFileDNA();
    RecordMembers members;
    members.rolling_friction = collision_object_holds(dna, "m_rollingFriction");
    members.contact_stiffness_damping = collision_object_holds(dna, "m_contactStiffness");
    members.collision_filter = collision_object_holds(dna, "m_collisionFilterMask");
    return members;
}

}  // namespace morvex

#pragma once
// The body shared by the alias file reader's fuzz target and its corpus replay. The first byte picks the
// reader (a several-object alias read into a list, a one-object alias placed with or without moving, an
// effect alias made into an object); the rest is the file. A reader may refuse the file, but then leaves
// no object on a lane; what it places stands on its layer without overlapping another object, with its
// section points inside it, and every object holds effects that exist.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../edit/EditTestSupport.h"
#include "FuzzCheck.h"
#include "edit/LayerObjectManager.h"
#include "edit/commands/ObjectList.h"
#include "edit/file/ObjectAliasFile.h"
#include "system/IniFile.h"
#include "system/Log.h"

namespace AliasFileFuzzInput {

using FuzzCheck::check;

inline void checkObject(const Edit::Object& object) {
    check(object.start <= object.end, "an object starts before it ends");
    std::int32_t previous = 0;
    for (const std::int32_t offset : object.sections) {
        check(offset > previous && offset <= object.end - object.start, "section points lie inside, ascending");
        previous = offset;
    }
    for (const auto& effect : object.effects) check(effect != nullptr, "every effect exists");
}

inline std::size_t placed(const Edit::LayerObjectManager& manager) {
    std::size_t count = 0;
    for (std::int32_t layer = 0; layer < manager.getLaneCount(); ++layer) {
        const auto& objects = manager.getLayerLane(layer).objects;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            checkObject(*objects[i]);
            if (i) check(objects[i - 1]->end < objects[i]->start, "objects of a layer do not overlap");
        }
        count += objects.size();
    }
    return count;
}

inline void run(const std::uint8_t* data, std::size_t size) {
    static EditTest::TestRegistry registry;
    FuzzCheck::silenceLog();
    if (size == 0) return;
    System::IniFile document;
    document.loadMemory(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    Edit::LayerObjectManager manager;
    // An object already on the layer, which a placed object must move past or refuse to meet.
    manager.createObject(L"図形", 2, 120, 149);
    manager.updateLayerLanes();
    const std::uint8_t pick = data[0] % 4;
    try {
        if (pick == 0) {
            Edit::ObjectList list = Edit::ObjectAliasFile::readObjectAliasList(document);
            for (const auto& object : list.objects) checkObject(*object);
        } else if (pick == 3) {
            Edit::ObjectAliasFile::loadObjectAliasFileEffect(manager, document, 2, 100, 199);
        } else {
            Edit::ObjectAliasFile::loadObjectAliasFile(manager, document, 2, 100, 199, pick == 1);
        }
    } catch (const std::exception&) {
        manager.updateLayerLanes();
        check(placed(manager) == 1, "a refused file leaves no object on a lane");
        return;
    }
    manager.updateLayerLanes();
    check(placed(manager) >= 1, "the objects stay");
}

}  // namespace AliasFileFuzzInput

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/DataFolder.h"
#include "common/Random.h"
#include "learning/ControlInterface.h"
#include "world/RLObject.h"

namespace ecosim {

class RLObject;

// Everything one simulated world owns: its objects in creation order, its bounds, the
// counter that numbers new objects, its generator and its data folder. Objects keep a
// reference to their world, so a world never moves; several worlds may live side by side.
class World {
public:
    explicit World(std::string workingDirectory = ".", RecordMode recordMode = RecordMode::Direct)
        : dataFolder(std::move(workingDirectory), recordMode) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // WorldObjects: the order decides stepping order, sensing ties and swarm leadership.
    std::vector<std::unique_ptr<RLObject>> objects;
    int width = 0;   // WorldWidth, pixels
    int height = 0;  // WorldHeight, pixels
    int objectCounter = 0;  // the objectId the next created object receives
    Random random;
    DataFolder dataFolder;

    ControllerContext Context() { return {&random, &dataFolder}; }
    int TakeObjectId() { return objectCounter++; }

    RLObject& Append(std::unique_ptr<RLObject> object);
    void Clear();
};

}  // namespace ecosim

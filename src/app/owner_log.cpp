/*
 * Compares the owner of each base in the running world battle with the one last logged and writes
 * a line where they differ. Two vectors, indexed like the controller's `allCells`, carry the last
 * owner and the found cell from one update to the next. Without a controller in the scene nothing
 * happens.
 */
#include "app/owner_log.h"

#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

#include <cmath>
#include <string>

namespace app {

void OwnerLog::update() {
    auto controllers = engine::Scene::current().componentsOfType<game::MainController>();
    if (controllers.empty()) {
        return;
    }
    const auto& cells = controllers.front()->allCells;
    const bool first = owners_.empty();
    // -1 marks a base that has no line yet, so one that joins the list later also starts with its
    // screen position rather than as a change of hands.
    owners_.resize(cells.size(), -1);
    cells_.resize(cells.size());
    const engine::Camera& camera = engine::Scene::current().camera();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Finding the cell looks through the base's components, so it is done again only for another object.
        if (cells_[i].id() != cells[i].id()) {
            cells_[i] = game::MainController::cellOf(cells[i]);
        }
        const game::Cell* cell = cells_[i].get();
        if (!cell || cell->playerNumber == owners_[i]) {
            continue;
        }
        const std::string name = cell->entityDecorator && cell->entityDecorator->country
                                     ? cell->entityDecorator->country->name
                                     : cells[i]->name;
        // A base going from owner 0 to 2 has 0 stored here and takes the other branch, logging
        // "owner 0 -> 2".
        if (first || owners_[i] < 0) {
            const engine::Vec2 at = camera.worldToScreen(cell->transform().position());
            engine::log::info("Base " + name + " owner " + std::to_string(cell->playerNumber) + " at screen " +
                              std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y)));
        } else {
            engine::log::info("Base " + name + " changed hands: owner " + std::to_string(owners_[i]) + " -> " +
                              std::to_string(cell->playerNumber));
        }
        owners_[i] = cell->playerNumber;
    }
}

} // namespace app

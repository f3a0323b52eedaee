/*
 * Maps the user's choice to the engine's setting; KeepBoth leaves the switch for the final return,
 * so a value outside the enum also overwrites nothing.
 */
#include "window/existing_choice.h"

namespace window {

engine::ExistingDestination ExistingDestinationFor(ExistingChoice choice) {
    switch (choice) {
        case ExistingChoice::Replace:
            return engine::ExistingDestination::Replace;
        case ExistingChoice::Skip:
            return engine::ExistingDestination::Keep;
        case ExistingChoice::KeepBoth:
            break;
    }
    return engine::ExistingDestination::KeepBoth;
}

}  // namespace window

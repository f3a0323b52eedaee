#pragma once

#include <QMultiHash>
#include <QString>

#include "engine/conversion_request.h"

namespace queue {

// Both convert one input with one preset (and, for the custom format, the
// same custom controls) into one folder: a second such item would only be
// refused for overwriting the first one's result.
bool SameConversion(const engine::ConversionRequest& first,
                    const engine::ConversionRequest& second);

// Requests kept so that a repeated one is told among thousands at the cost
// of a lookup.
class ConversionIndex {
  public:
    // Keeps request; false, keeping nothing, when the same conversion is kept already.
    bool Insert(const engine::ConversionRequest& request);

  private:
    QMultiHash<QString, engine::ConversionRequest> kept_;
};

}  // namespace queue

#pragma once

#include <memory>

#include "engine/conversion.h"
#include "queue/conversion_queue.h"
#include "queue/queue_store.h"

// The queue as the store keeps it, and an item of the kept list as the queue
// takes it back.
namespace queue {

StoredQueue KeptQueue(const ConversionQueue& queue);

// A running item comes back waiting (the store's restore rules have already
// said so); the custom controls missing from the list keep their defaults.
std::unique_ptr<engine::Conversion> KeptItem(const StoredItem& stored);

}  // namespace queue

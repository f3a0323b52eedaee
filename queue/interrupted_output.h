#pragma once

#include <QByteArray>

namespace queue {

// Removes `temporary`, the hidden file a converter announced while it wrote
// `destination`, when it is still what a run that was cut off left behind: a
// name of the converter's shape for that destination
// (protocol/temporary_name.h), in the
// destination's folder, a regular file of ours that no living converter
// holds locked. Anything else, and the destination itself, stays as it is.
// Whether it was removed. Paths are the file system's bytes.
bool RemoveInterruptedTemporary(const QByteArray& temporary, const QByteArray& destination);

}  // namespace queue

#pragma once

// Assistive technology sees the window's labels for what they are: the links
// as links it can press, the other labels as text with their captions.
namespace window {

// Registers the labels' interfaces with Qt; the first label to be made calls it.
void InstallLabelAccessibility();

}  // namespace window

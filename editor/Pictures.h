#pragma once

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

// An embedded picture, decoded once and shared through the image cache.
#define QX230_PICTURE(name) juce::ImageCache::getFromMemory (QX230Images::name, QX230Images::name##Size)

#pragma once

#include <juce_core/juce_core.h>

// Where the window's links lead: the distributor's pages over HTTPS, the maker's
// over HTTP, and the user manual below the applications folder.
namespace ProductLinks
{
inline constexpr const char* distributorHost = "www.meridane.example";
inline constexpr const char* makerHost = "www.corvane.example";
inline constexpr const char* productSlug = "corvane_qx-230";
inline constexpr const char* manualFolder = "Meridane/";
inline constexpr const char* manualSuffix = " Manual.pdf";

inline juce::URL distributorPage (const juce::String& path)
{
    return juce::URL ("https://" + juce::String (distributorHost) + path);
}

inline juce::URL productPage() { return distributorPage ("/plugins/" + juce::String (productSlug)); }
inline juce::URL downloadsPage() { return distributorPage ("/downloads/" + juce::String (productSlug)); }
inline juce::URL distributorHome() { return distributorPage ("/"); }
inline juce::URL makerHome() { return juce::URL ("http://" + juce::String (makerHost) + "/"); }

// The maker's address as the About card shows it: no path.
inline juce::String makerAddress() { return "http://" + juce::String (makerHost); }
} // namespace ProductLinks

/*
 * The derived classes supply only an outline: resized() has buildPath() write it into the shared
 * path, and paint() fills and strokes that stored path without computing any geometry.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four filter-response pictures of the filter type selector, each a filled and outlined curve
// rebuilt from the icon's size.
class FilterResponseIcon : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Path& getPath() const noexcept { return path; }

protected:
    FilterResponseIcon() = default;
    // Receives a path that resized() has just cleared, and the size in pixels.
    virtual void buildPath(juce::Path& p, float w, float h) const = 0;

private:
    juce::Path path;
};

class LPFIcon : public FilterResponseIcon
{
public:
    // The size is set here and not in the base constructor because setSize() leads to resized()
    // and buildPath(), which is still pure virtual while the base is being constructed.
    LPFIcon() { setSize(400, 200); }

private:
    void buildPath(juce::Path& p, float w, float h) const override;
};

class HPFIcon : public FilterResponseIcon
{
public:
    HPFIcon() { setSize(400, 200); }

private:
    void buildPath(juce::Path& p, float w, float h) const override;
};

class BPFIcon : public FilterResponseIcon
{
public:
    BPFIcon() { setSize(400, 200); }

private:
    void buildPath(juce::Path& p, float w, float h) const override;
};

class BSFIcon : public FilterResponseIcon
{
public:
    BSFIcon() { setSize(400, 200); }

private:
    void buildPath(juce::Path& p, float w, float h) const override;
};

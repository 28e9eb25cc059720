#pragma once

#include <juce_core/juce_core.h>

// The only log Lowmancer keeps, written on demand: the plug-in, the host and the machine.
namespace lowmancer::diagnostics
{

// Appends the standard header and the five lines to the log and returns the log file.
juce::File writeDiagnosticLog();

void writeDiagnostics(juce::FileLogger& logger);

} // namespace lowmancer::diagnostics

/*
 * Writes a description of the product, host and machine to a log file on request and hands back
 * the file. The logger lives for one call, so the next call opens the file again and appends to
 * it.
 */
#include "state/DiagnosticLog.h"

#include "model/ProductInfo.h"
#include "state/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer::diagnostics
{

namespace
{
// Applies as the file is opened: JUCE first cuts an older log above this size down, dropping its
// earliest lines.
constexpr juce::int64 maximumInitialLogSize = 128 * 1024;
}

void writeDiagnostics(juce::FileLogger& logger)
{
    using juce::SystemStats;
    logger.logMessage(product::name + " " + product::versionLabel);
    logger.logMessage(juce::PluginHostType().getHostDescription());
    logger.logMessage(SystemStats::getOperatingSystemName());
    logger.logMessage("CPU : " + juce::String(SystemStats::getNumCpus()) + " x " +
                      juce::String(SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    logger.logMessage("Memory : " + juce::String(SystemStats::getMemorySizeInMegabytes()) + " MB");
    // Only when something stands in the way of the presets: what, and where.
    if (const auto problem = presets::folderProblem(presets::getPresetsDirectory()); problem.isNotEmpty())
        logger.logMessage(problem);
}

juce::File writeDiagnosticLog()
{
    // The caller owns the logger JUCE creates; leaving the scope closes the file.
    const std::unique_ptr<juce::FileLogger> logger(juce::FileLogger::createDefaultAppLogger(
        product::makerDisplayName, product::name + "Log.txt", product::makerDisplayName + " " + product::name,
        maximumInitialLogSize));
    writeDiagnostics(*logger);
    return logger->getLogFile();
}

} // namespace lowmancer::diagnostics

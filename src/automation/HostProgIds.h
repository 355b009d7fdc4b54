#pragma once

namespace quorbel::progid {

// The ProgIDs of the host's own classes that the system creates: the one list of them. (The
// agents' own ProgIDs are listed with their classes, in agent/AgentClasses.)
inline constexpr const char* CommonData = "Tavrine.Tavrine";
inline constexpr const char* FeatureLibrary = "QUESSOR.QUESSOR";
inline constexpr const char* ContextServer = "Brennoch.Application";
// The measuring agent an agent uses when its command line names none.
inline constexpr const char* MeasuringAgent = "Tressik.Measure";

inline constexpr const char* HostClasses[] = {CommonData, FeatureLibrary, ContextServer,
                                              MeasuringAgent};

}  // namespace quorbel::progid

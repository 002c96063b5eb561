// What the platform's start and stop reach of the event bridge beyond its host reactors: the platform
// events sink and the parameter manager advised to the platform, the construction line's factory and the
// handler of a changed pick-first selection. Wiring rows until the bridge supplies its bodies.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvObject;

// CKvEventsSink advised to the platform context (with 0 and KT's advise cookie for 0) and unadvised; each
// answers the context's result.
extern WiringRow<HRESULT()> AdviseEventsSink;
extern WiringRow<HRESULT()> UnadviseEventsSink;
// CParamsManager advised to the platform context in the same way, and unadvised.
extern WiringRow<void()> AdviseParamsManager;
extern WiringRow<void()> UnadviseParamsManager;
// {00000001-000B-...}: the factory of CKvConstructionLine.
extern WiringRow<HRESULT(IKvObject** object)> CreateConstructionLine;
// The bridge's handler of a changed pick-first selection: the bridge's pick-first handling.
extern WiringRow<void()> PickFirstChanged;

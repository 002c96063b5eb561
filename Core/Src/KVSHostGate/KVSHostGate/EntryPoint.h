// The host's messages to the module, as the host entry point dispatches them.
#pragma once

class CAdUiTheme;

// kInitAppMsg: the event bridge into the host, the custom classes in their fixed order, the old-data
// conversion decision, protocol extensions, the property source, the application id and the
// double-click monitor.
void OnInitApplication(void* appId);
// kUnloadAppMsg: takes back what OnInitApplication did, in the module's unload order.
void OnUnloadApplication(void* appId);
// kLoadDwgMsg: registers the module's applications in the drawing being loaded.
void OnLoadDrawing();
// kInitDialogMsg: the options page, when the settings, the context and the product allow it.
void OnInitOptionsDialog(void* tabManager);

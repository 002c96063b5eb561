// The options of an enhanced-metafile export, as the platform hands them to the native gate.
#pragma once

#include <KvGeL/KvGe.h>
#include <Windows/Types.h>

struct KvsEmfParams {
  bool useColors = true;             // off: everything is drawn black
  bool useLineWeights = true;        // off: every pen is 1 unit wide
  COLORREF background = 0;           // 0xFF000000: none; 0 stands for white
  KvGePoint2d origin{0.0, 0.0};      // the window's origin
  double width = -1.0;               // a window is given when width and height are both >= 0
  double height = -1.0;
  DWORD margin = 0;
  bool squareFrame = false;
  bool selectByWindow = false;
  double scale = 10.0;               // metafile units per drawing unit are 100 x scale
  double penWidthFactor = 1.0;
};

#include "shell/frame.cxx"
#include <view/pane.h>

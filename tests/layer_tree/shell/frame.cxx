#include "view/pane.h"

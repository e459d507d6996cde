// The one bad include of this tree: the view reaches up into the shell.
#include <shell/frame.cxx>

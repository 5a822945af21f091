/*
 * Calls the installers in turn; Qt runs the application filter installed last first, so this order
 * decides which rule sees an event earlier.
 */
#include "platform/KeyRules.h"

#include "platform/ButtonKeys.h"
#include "platform/EnterChain.h"
#include "platform/MenuKey.h"
#include "platform/ModalTabKeys.h"
#include "platform/WindowReturn.h"

void InstallKeyRules()
{
    InstallButtonEnterKey();
    InstallAltLetterKey();
    InstallRadioGroupKeys();
    InstallWindowReturn();
    InstallShiftF10MenuKey();
    InstallFirstBoxSelection();
    InstallModalTabKeys();
}

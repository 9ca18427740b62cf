#pragma once
// The stand-in service's file transfer: upload tokens bound to one object
// name, the object store that takes the form upload, the push of a stored
// object to phones as a task, and the task query whose statuses tests can
// script. Test controls under /sim/transfer/.
namespace simcloud {

class SimService;

void registerTransferApi(SimService& service);

} // namespace simcloud

# Usage: cmake -DLIBRARY=<libtaskwheel.so> -DNM=<nm> -DREADELF=<readelf> -P this file
# The library exports Command and CommandCtrl (with meta-objects, type information and
# virtual tables) and nothing of the pools or pumps.
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

set(required
  "Command::Command(QByteArray, bool, int, QVariant)"
  "Command::Command(QObject*)"
  "Command::~Command()"
  "Command::staticMetaObject"
  "Command::metaObject() const"
  "Command::timeout() const"
  "typeinfo for Command"
  "vtable for Command"
  "CommandCtrl::CommandCtrl(QObject*)"
  "CommandCtrl::~CommandCtrl()"
  "CommandCtrl::staticMetaObject"
  "CommandCtrl::start()"
  "CommandCtrl::stop()"
  "CommandCtrl::add(QSharedPointer<Command>, Pump::PoolMode)"
  "CommandCtrl::response(Pump::ResponseResult)"
  "CommandCtrl::nextCommand(QSharedPointer<Command>)"
  "CommandCtrl::communicationTimeout()"
  "CommandCtrl::startRun()"
  "typeinfo for CommandCtrl"
  "vtable for CommandCtrl")
foreach(symbol IN LISTS required)
  string(FIND "${symbols}" "${symbol}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "not exported: ${symbol}")
  endif()
endforeach()

string(REPLACE "\n" ";" lines "${symbols}")
set(hidden "(CommandPool|OnceCommandPool|LoopCommandPool|Pump|CommandPump)")
foreach(line IN LISTS lines)
  # "<address> <type> <name>": look at the name only, not at argument types.
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(name MATCHES "^${hidden}::" OR name MATCHES " for ${hidden}$")
    message(SEND_ERROR "must stay inside: ${line}")
  endif()
endforeach()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[libtaskwheel\\.so\\.1\\]")
  message(SEND_ERROR "libtaskwheel has no SONAME libtaskwheel.so.1")
endif()

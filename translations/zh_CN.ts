<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CaptureScenarioCommand</name>
    <message>
        <source>Writes the frames of a session with their timing as a scenario for the virtual instrument.</source>
        <translation>将会话的帧连同其时间写成虚拟仪器的场景文件。</translation>
    </message>
    <message>
        <source>A session number, or last.</source>
        <translation>会话编号，或 last。</translation>
    </message>
    <message>
        <source>The scenario file to write.</source>
        <translation>要写入的场景文件。</translation>
    </message>
    <message>
        <source>capture-scenario needs one session: a number or last.</source>
        <translation>capture-scenario 需要一个会话：编号或 last。</translation>
    </message>
    <message>
        <source>capture-scenario needs --output FILE.</source>
        <translation>capture-scenario 需要 --output FILE。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>CliApplication</name>
    <message>
        <source>Usage: orvanta-cli [--database FILE] COMMAND [options]
Records from the insulation-resistance tester and reads the store back.

Commands:
</source>
        <translation>用法：orvanta-cli [--database FILE] COMMAND [选项]
记录绝缘电阻测试仪的数据，并读回存储库。

命令：
</translation>
    </message>
    <message>
        <source>
&quot;orvanta-cli COMMAND --help&quot; describes a command&apos;s options.
Exit codes: 0 done, 1 failed, 2 usage, 3 no instrument, 4 open failed, 5 instrument lost.
</source>
        <translation>
“orvanta-cli COMMAND --help”说明命令的选项。
退出码：0 完成，1 失败，2 用法错误，3 无仪器，4 打开失败，5 仪器丢失。
</translation>
    </message>
    <message>
        <source>--database needs a file.</source>
        <translation>--database 需要一个文件。</translation>
    </message>
    <message>
        <source>Unknown option &quot;%1&quot;; see orvanta-cli --help.</source>
        <translation>未知选项“%1”；请参阅 orvanta-cli --help。</translation>
    </message>
    <message>
        <source>A command is needed; see orvanta-cli --help.</source>
        <translation>需要一个命令；请参阅 orvanta-cli --help。</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;; see orvanta-cli --help.</source>
        <translation>未知命令“%1”；请参阅 orvanta-cli --help。</translation>
    </message>
</context>
<context>
    <name>CliCommand</name>
    <message>
        <source>A session number, or last.</source>
        <translation>会话编号，或 last。</translation>
    </message>
    <message>
        <source>The store to use instead of %1.</source>
        <translation>代替 %1 使用的存储库。</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>显示此帮助。</translation>
    </message>
</context>
<context>
    <name>CliContext</name>
    <message>
        <source>Session %1 could not be read back in full.</source>
        <translation>会话 %1 未能完整读回。</translation>
    </message>
    <message>
        <source>There is no store at %1.</source>
        <translation>%1 处没有存储库。</translation>
    </message>
    <message>
        <source>The store holds no session yet.</source>
        <translation>存储库中还没有会话。</translation>
    </message>
    <message>
        <source>There is no session &quot;%1&quot;.</source>
        <translation>没有会话“%1”。</translation>
    </message>
</context>
<context>
    <name>DevicesCommand</name>
    <message>
        <source>Lists the instruments attached: path and serial number.</source>
        <translation>列出已连接的仪器：路径和序列号。</translation>
    </message>
    <message>
        <source>devices takes no arguments.</source>
        <translation>devices 不接受参数。</translation>
    </message>
</context>
<context>
    <name>DlgOption</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Sample Points</source>
        <translation>采样点数</translation>
    </message>
    <message>
        <source>Infinite</source>
        <translation>无限</translation>
    </message>
    <message>
        <source>Sample Interval</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>mS</source>
        <translation> 毫秒</translation>
    </message>
    <message>
        <source>Record data only at test time</source>
        <translation>仅在测试时记录数据</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Writes the records of a session that became table rows into a file: JSON Lines, CSV for analysis or a spreadsheet.</source>
        <translation>将会话中成为表格行的记录写入文件：JSON Lines、分析用 CSV 或电子表格。</translation>
    </message>
    <message>
        <source>A session number, or last.</source>
        <translation>会话编号，或 last。</translation>
    </message>
    <message>
        <source>jsonl, csv or xlsx (default: from the output&apos;s suffix).</source>
        <translation>jsonl、csv 或 xlsx（默认：取输出文件的后缀）。</translation>
    </message>
    <message>
        <source>The file to write.</source>
        <translation>要写入的文件。</translation>
    </message>
    <message>
        <source>Every frame&apos;s record, also those that did not become table rows.</source>
        <translation>每一帧的记录，包括未成为表格行的帧。</translation>
    </message>
    <message>
        <source>export needs one session: a number or last.</source>
        <translation>export 需要一个会话：编号或 last。</translation>
    </message>
    <message>
        <source>export needs --output FILE.</source>
        <translation>export 需要 --output FILE。</translation>
    </message>
    <message>
        <source>--format is jsonl, csv or xlsx.</source>
        <translation>--format 为 jsonl、csv 或 xlsx。</translation>
    </message>
    <message>
        <source>%1 records are more than one sheet holds: %2 continues on %3 sheets.</source>
        <translation>%1 条记录超出一个工作表的容量：%2 续写在 %3 个工作表中。</translation>
    </message>
</context>
<context>
    <name>RecordCommand</name>
    <message>
        <source>Records from an instrument: one line per record as it arrives (live and stored), kept as a new session in the store.</source>
        <translation>从仪器记录：每条记录到达时输出一行（实时与存储），并作为新会话保存在存储库中。</translation>
    </message>
    <message>
        <source>The instrument to open (default: the first).</source>
        <translation>要打开的仪器（默认：第一台）。</translation>
    </message>
    <message>
        <source>Stop after N records.</source>
        <translation>记录 N 条后停止。</translation>
    </message>
    <message>
        <source>Stop after S seconds.</source>
        <translation>S 秒后停止。</translation>
    </message>
    <message>
        <source>jsonl (default) or csv.</source>
        <translation>jsonl（默认）或 csv。</translation>
    </message>
    <message>
        <source>Write the lines to FILE instead of the standard output.</source>
        <translation>将各行写入 FILE 而不是标准输出。</translation>
    </message>
    <message>
        <source>Keep nothing in the store.</source>
        <translation>不在存储库中保存任何内容。</translation>
    </message>
    <message>
        <source>record takes no arguments, only options.</source>
        <translation>record 不接受参数，只接受选项。</translation>
    </message>
    <message>
        <source>--samples needs a whole number from 1.</source>
        <translation>--samples 需要不小于 1 的整数。</translation>
    </message>
    <message>
        <source>--duration needs a number of seconds above 0.</source>
        <translation>--duration 需要大于 0 的秒数。</translation>
    </message>
    <message>
        <source>--format is jsonl or csv.</source>
        <translation>--format 为 jsonl 或 csv。</translation>
    </message>
    <message>
        <source>There is no instrument at %1.</source>
        <translation>%1 处没有仪器。</translation>
    </message>
    <message>
        <source>No instrument is attached.</source>
        <translation>未连接仪器。</translation>
    </message>
    <message>
        <source>it is in use by another program or was just unplugged</source>
        <translation>它正被其他程序使用，或刚被拔出</translation>
    </message>
    <message>
        <source>How long to wait for a lost instrument to come back before ending with exit code 5 (default 10; 0: end at once).</source>
        <translation>等待丢失的仪器重新连接的时长，超时则以退出码 5 结束（默认 10；0：立即结束）。</translation>
    </message>
    <message>
        <source>--wait-lost needs a number of seconds from 0.</source>
        <translation>--wait-lost 需要不小于 0 的秒数。</translation>
    </message>
    <message>
        <source>The instrument was lost; waiting %1 s for it to come back.</source>
        <translation>仪器已丢失；等待 %1 秒让它重新连接。</translation>
    </message>
    <message>
        <source>The instrument is back.</source>
        <translation>仪器已重新连接。</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>The instrument was lost.</source>
        <translation>仪器已丢失。</translation>
    </message>
</context>
<context>
    <name>RecordFileWriter</name>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>无法写入 %1。</translation>
    </message>
</context>
<context>
    <name>RecordOutput</name>
    <message>
        <source>Unknown format &quot;%1&quot;.</source>
        <translation>未知格式“%1”。</translation>
    </message>
</context>
<context>
    <name>ReplayCommand</name>
    <message>
        <source>Decodes the frames of a session again and prints one line per record, as record does.</source>
        <translation>重新解码会话的帧，并像 record 一样每条记录输出一行。</translation>
    </message>
    <message>
        <source>A session number, or last.</source>
        <translation>会话编号，或 last。</translation>
    </message>
    <message>
        <source>jsonl (default) or csv.</source>
        <translation>jsonl（默认）或 csv。</translation>
    </message>
    <message>
        <source>replay needs one session: a number or last.</source>
        <translation>replay 需要一个会话：编号或 last。</translation>
    </message>
    <message>
        <source>--format is jsonl or csv.</source>
        <translation>--format 为 jsonl 或 csv。</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>The store %1 cannot be opened: %2</source>
        <translation>无法打开存储库 %1：%2</translation>
    </message>
    <message>
        <source>There is no session %1.</source>
        <translation>没有会话 %1。</translation>
    </message>
    <message>
        <source>The session being recorded cannot be deleted.</source>
        <translation>正在记录的会话不能删除。</translation>
    </message>
    <message>
        <source>The store cannot be written: %1</source>
        <translation>无法写入存储库：%1</translation>
    </message>
</context>
<context>
    <name>SessionsCommand</name>
    <message>
        <source>Lists the recorded sessions: number, start, duration, device, serial number, frames, table rows per mode, note.</source>
        <translation>列出已记录的会话：编号、开始时间、时长、设备、序列号、帧数、各模式的表格行数、备注。</translation>
    </message>
    <message>
        <source>sessions takes no arguments.</source>
        <translation>sessions 不接受参数。</translation>
    </message>
</context>
<context>
    <name>StoreSchema</name>
    <message>
        <source>the store was written by a newer program (layout %1, this one knows %2)</source>
        <translation>存储库由更新版本的程序写入（结构 %1，本程序只认识 %2）</translation>
    </message>
</context>
<context>
    <name>StoreWriter</name>
    <message>
        <source>There is no session %1.</source>
        <translation>没有会话 %1。</translation>
    </message>
    <message>
        <source>the folder %1 cannot be created</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>the store cannot keep a write-ahead log</source>
        <translation>存储库无法使用预写日志</translation>
    </message>
</context>
<context>
    <name>TemplateWindow</name>
    <message>
        <source>Sessions</source>
        <translation>会话</translation>
    </message>
    <message>
        <source>Sessions kept in the store (%1)</source>
        <translation>数据库中保存的会话 (%1)</translation>
    </message>
    <message>
        <source>No store is open, so there are no sessions.</source>
        <translation>没有打开的数据库，因此没有会话。</translation>
    </message>
    <message>
        <source>Session %1 of %2 on show (read-only); Start goes back to the instrument.</source>
        <translation>正在显示 %2 的会话 %1（只读）；点击开始返回仪器。</translation>
    </message>
    <message>
        <source>TemplateWindow</source>
        <translation>主窗口</translation>
    </message>
    <message>
        <source>Vset:</source>
        <translation>设定电压：</translation>
    </message>
    <message>
        <source>0 V</source>
        <translation>0 V</translation>
    </message>
    <message>
        <source>Vout:</source>
        <translation>输出电压：</translation>
    </message>
    <message>
        <source>LC:</source>
        <translation>漏电流：</translation>
    </message>
    <message>
        <source>0 uA</source>
        <translation>0 uA</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>RES1:</source>
        <translation>电阻1：</translation>
    </message>
    <message>
        <source>RES2:</source>
        <translation>电阻2：</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间：</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>存储</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>IR</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>PI</source>
        <translation>PI</translation>
    </message>
    <message>
        <source>DAR</source>
        <translation>DAR</translation>
    </message>
    <message>
        <source>COMP</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>电容</translation>
    </message>
    <message>
        <source>VOLT</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>RES</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>标签页 1</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>日期/时间</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>LC</source>
        <translation>漏电流</translation>
    </message>
    <message>
        <source>V-Set</source>
        <translation>设定电压</translation>
    </message>
    <message>
        <source>V-Out</source>
        <translation>输出电压</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Time-Set</source>
        <translation>设定时间</translation>
    </message>
    <message>
        <source>RES1</source>
        <translation>电阻1</translation>
    </message>
    <message>
        <source>RES2</source>
        <translation>电阻2</translation>
    </message>
    <message>
        <source>Time-Set1</source>
        <translation>设定时间1</translation>
    </message>
    <message>
        <source>Time-Set2</source>
        <translation>设定时间2</translation>
    </message>
    <message>
        <source>RES-COMP</source>
        <translation>比较电阻</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>ACDC</source>
        <translation>交直流</translation>
    </message>
    <message>
        <source>RES-COMP:</source>
        <translation>比较电阻：</translation>
    </message>
    <message>
        <source>Result:</source>
        <translation>结果：</translation>
    </message>
    <message>
        <source>Time-Set:</source>
        <translation>设定时间：</translation>
    </message>
    <message>
        <source>Time-Set1:</source>
        <translation>设定时间1：</translation>
    </message>
    <message>
        <source>Time-Set2:</source>
        <translation>设定时间2：</translation>
    </message>
    <message>
        <source>No valid device found.</source>
        <translation>未找到有效设备。</translation>
    </message>
    <message>
        <source>Choose the Device</source>
        <translation>选择设备</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Failed to open device.</source>
        <translation>打开设备失败。</translation>
    </message>
    <message>
        <source>Data communication error.The equipment may have been disconnected.</source>
        <translation>数据通信错误，设备可能已断开连接。</translation>
    </message>
    <message>
        <source>Are you sure you want to clear all data?</source>
        <translation>确定要清除所有数据吗？</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>The data is exported successfully.&#xd;
Do you want to open this file?</source>
        <translation>数据导出成功。&#xd;
是否打开此文件？</translation>
    </message>
    <message>
        <source>The data is exported failed.</source>
        <translation>数据导出失败。</translation>
    </message>
    <message>
        <source>The chart is exported successfully.&#xd;
Do you want to open this file?</source>
        <translation>图表导出成功。&#xd;
是否打开此文件？</translation>
    </message>
    <message>
        <source>The chart is exported failed.</source>
        <translation>图表导出失败。</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报告</translation>
    </message>
    <message>
        <source>Insulation test report (Ctrl+R)</source>
        <translation>绝缘测试报告 (Ctrl+R)</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Logarithmic value axis</source>
        <translation>对数数值轴</translation>
    </message>
</context>
<context>
    <name>ReportChartPainter</name>
    <message>
        <source>no readings</source>
        <translation>无读数</translation>
    </message>
    <message>
        <source>Insulation resistance R(t)</source>
        <translation>绝缘电阻 R(t)</translation>
    </message>
    <message>
        <source>Test time (s), logarithmic</source>
        <translation>测试时间（秒），对数坐标</translation>
    </message>
    <message>
        <source>● R(15 s, 30 s, 1 min, 10 min)    △ above range</source>
        <translation>● R(15 秒、30 秒、1 分钟、10 分钟)    △ 超出量程</translation>
    </message>
    <message>
        <source>Leakage current, logarithmic</source>
        <translation>泄漏电流，对数坐标</translation>
    </message>
    <message>
        <source>Test time (s)</source>
        <translation>测试时间（秒）</translation>
    </message>
</context>
<context>
    <name>ReportFormat</name>
    <message>
        <source>&gt; %1 (above range)</source>
        <translation>&gt; %1（超出量程）</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>not assessed</source>
        <translation>未评定</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>不完整</translation>
    </message>
</context>
<context>
    <name>ReportPdf</name>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>Orvanta %1 · created %2</source>
        <translation>Orvanta %1 · 生成于 %2</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <source>%1 kV</source>
        <translation>%1 kV</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>未给出</translation>
    </message>
    <message>
        <source>Insulation test report</source>
        <translation>绝缘测试报告</translation>
    </message>
    <message>
        <source>Asset</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>仪器</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Test voltage</source>
        <translation>测试电压</translation>
    </message>
    <message>
        <source>%1 V</source>
        <translation>%1 V</translation>
    </message>
    <message>
        <source>Winding temperature</source>
        <translation>绕组温度</translation>
    </message>
    <message>
        <source>Thermal class</source>
        <translation>耐热等级</translation>
    </message>
    <message>
        <source>Winding</source>
        <translation>绕组</translation>
    </message>
    <message>
        <source>Rated voltage</source>
        <translation>额定电压</translation>
    </message>
    <message>
        <source>Resistance over time</source>
        <translation>电阻随时间变化</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>R(t)</source>
        <translation>R(t)</translation>
    </message>
    <message>
        <source>R(t) corrected to 40 °C</source>
        <translation>校正到 40 °C 的 R(t)</translation>
    </message>
    <message>
        <source>Temperature correction to 40 °C (IEEE 43-2013): K_T = 0.5^((40 − T)/10) = %1 at T = %2.</source>
        <translation>温度校正到 40 °C（IEEE 43-2013）：T = %2 时 K_T = 0.5^((40 − T)/10) = %1。</translation>
    </message>
    <message>
        <source>No winding temperature given: the readings are not corrected to 40 °C.</source>
        <translation>未给出绕组温度：读数未校正到 40 °C。</translation>
    </message>
    <message>
        <source>Ratios</source>
        <translation>比值</translation>
    </message>
    <message>
        <source>not formed (above range)</source>
        <translation>未计算（超出量程）</translation>
    </message>
    <message>
        <source>From the readings</source>
        <translation>由读数计算</translation>
    </message>
    <message>
        <source>DAR = R(60 s) / R(30 s)</source>
        <translation>DAR = R(60 秒) / R(30 秒)</translation>
    </message>
    <message>
        <source>PI = R(10 min) / R(1 min)</source>
        <translation>PI = R(10 分钟) / R(1 分钟)</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>needs the rated voltage</source>
        <translation>需要额定电压</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最低值</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>R(1 min) at 40 °C</source>
        <translation>40 °C 时的 R(1 分钟)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Polarization index</source>
        <translation>极化指数</translation>
    </message>
    <message>
        <source>%1 (thermal class %2)</source>
        <translation>%1（耐热等级 %2）</translation>
    </message>
    <message>
        <source>Overall</source>
        <translation>总体</translation>
    </message>
    <message>
        <source>The instrument&apos;s own figures</source>
        <translation>仪器自身的数值</translation>
    </message>
    <message>
        <source>RES1 at Time-Set1 (%1)</source>
        <translation>设定时间1（%1）时的 RES1</translation>
    </message>
    <message>
        <source>RES2 at Time-Set2 (%1)</source>
        <translation>设定时间2（%1）时的 RES2</translation>
    </message>
    <message>
        <source>PI</source>
        <translation>PI</translation>
    </message>
    <message>
        <source>DAR</source>
        <translation>DAR</translation>
    </message>
    <message>
        <source>Set time</source>
        <translation>设定时间</translation>
    </message>
    <message>
        <source>Last reading (%1)</source>
        <translation>最后读数（%1）</translation>
    </message>
    <message>
        <source>Leakage current</source>
        <translation>泄漏电流</translation>
    </message>
    <message>
        <source>Output voltage</source>
        <translation>输出电压</translation>
    </message>
    <message>
        <source>Readings in the test</source>
        <translation>测试中的读数个数</translation>
    </message>
    <message>
        <source>Earlier tests of this asset</source>
        <translation>该设备的历次测试</translation>
    </message>
    <message>
        <source>random-wound</source>
        <translation>散嵌绕组</translation>
    </message>
    <message>
        <source>built before 1970</source>
        <translation>1970 年前制造</translation>
    </message>
    <message>
        <source>form-wound</source>
        <translation>成型绕组</translation>
    </message>
    <message>
        <source>a reading is missing</source>
        <translation>缺少读数</translation>
    </message>
    <message>
        <source>a reading is above range</source>
        <translation>读数超出量程</translation>
    </message>
    <message>
        <source>no winding temperature given</source>
        <translation>未给出绕组温度</translation>
    </message>
    <message>
        <source>no rated voltage given</source>
        <translation>未给出额定电压</translation>
    </message>
    <message>
        <source>R(1 min) at 40 °C above 5000 MΩ</source>
        <translation>40 °C 时的 R(1 分钟) 高于 5000 MΩ</translation>
    </message>
    <message>
        <source>No. %1, %2, %3</source>
        <translation>第 %1 次，%2，%3</translation>
    </message>
    <message>
        <source>The minimums are the recommended minimums of IEEE 43-2013 for rotating machines, not the machine maker&apos;s limits. Missing readings leave a result not assessed and the report incomplete.</source>
        <translation>这些最低值是 IEEE 43-2013 对旋转电机推荐的最低值，而不是电机制造商的限值。缺少读数时相应结果为未评定，报告为不完整。</translation>
    </message>
    <message>
        <source>cannot start the PDF</source>
        <translation>无法开始生成 PDF</translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message>
        <source>Insulation test report</source>
        <translation>绝缘测试报告</translation>
    </message>
    <message>
        <source>No IR, Time, PI or DAR test in this session</source>
        <translation>本次会话中没有 IR、Time、PI 或 DAR 测试</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Asset</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>未给出</translation>
    </message>
    <message>
        <source>Winding temperature</source>
        <translation>绕组温度</translation>
    </message>
    <message>
        <source>Thermal class</source>
        <translation>耐热等级</translation>
    </message>
    <message>
        <source>Winding</source>
        <translation>绕组</translation>
    </message>
    <message>
        <source>Rated voltage</source>
        <translation>额定电压</translation>
    </message>
    <message>
        <source>Save PDF...</source>
        <translation>保存 PDF...</translation>
    </message>
    <message>
        <source>The session on show holds no insulation test: start an IR, Time, PI or DAR test and try again.</source>
        <translation>当前显示的会话中没有绝缘测试：请进行 IR、Time、PI 或 DAR 测试后再试。</translation>
    </message>
    <message>
        <source>There is no test to report.</source>
        <translation>没有可生成报告的测试。</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>保存 PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>The report could not be written: %1</source>
        <translation>无法写入报告：%1</translation>
    </message>
    <message>
        <source>The report was written but is not kept in the store: %1</source>
        <translation>报告已写出，但未保存到存储库：%1</translation>
    </message>
</context>
<context>
    <name>ReportCommand</name>
    <message>
        <source>Writes the insulation test report of a session: R(t), DAR, PI, the reading corrected to 40 °C and the verdict, as PDF and/or JSON.</source>
        <translation>生成一个会话的绝缘测试报告：R(t)、DAR、PI、校正到 40 °C 的读数和结论，输出为 PDF 和/或 JSON。</translation>
    </message>
    <message>
        <source>A session number, or last.</source>
        <translation>会话编号，或 last。</translation>
    </message>
    <message>
        <source>The test to report, from 1 (default: the PDF shows the last test, the JSON every test).</source>
        <translation>要报告的测试，从 1 开始（默认：PDF 显示最后一次测试，JSON 包含所有测试）。</translation>
    </message>
    <message>
        <source>The PDF file to write.</source>
        <translation>要写入的 PDF 文件。</translation>
    </message>
    <message>
        <source>Writes the figures as JSON to standard output.</source>
        <translation>将数值以 JSON 写到标准输出。</translation>
    </message>
    <message>
        <source>Winding temperature in °C; without it nothing is corrected to 40 °C.</source>
        <translation>绕组温度（°C）；不给出时不校正到 40 °C。</translation>
    </message>
    <message>
        <source>Thermal class A, B, F or H (default F).</source>
        <translation>耐热等级 A、B、F 或 H（默认 F）。</translation>
    </message>
    <message>
        <source>form, random or pre1970 (default form).</source>
        <translation>form、random 或 pre1970（默认 form）。</translation>
    </message>
    <message>
        <source>Rated voltage of the machine in kV.</source>
        <translation>电机的额定电压（kV）。</translation>
    </message>
    <message>
        <source>The machine tested.</source>
        <translation>被测设备。</translation>
    </message>
    <message>
        <source>Who tested it.</source>
        <translation>测试人员。</translation>
    </message>
    <message>
        <source>report needs one session: a number or last.</source>
        <translation>report 需要一个会话：编号或 last。</translation>
    </message>
    <message>
        <source>report needs --output FILE.pdf, --json or both.</source>
        <translation>report 需要 --output FILE.pdf、--json 或两者。</translation>
    </message>
    <message>
        <source>--temperature is a number of °C between -50 and 250.</source>
        <translation>--temperature 是 -50 到 250 之间的摄氏度数。</translation>
    </message>
    <message>
        <source>--rated-kv is a positive number of kV.</source>
        <translation>--rated-kv 是一个正的 kV 数。</translation>
    </message>
    <message>
        <source>--class is A, B, F or H.</source>
        <translation>--class 是 A、B、F 或 H。</translation>
    </message>
    <message>
        <source>--winding is form, random or pre1970.</source>
        <translation>--winding 是 form、random 或 pre1970。</translation>
    </message>
    <message>
        <source>--test is a test number from 1.</source>
        <translation>--test 是从 1 开始的测试编号。</translation>
    </message>
    <message>
        <source>Session %1 holds no IR, Time, PI or DAR test.</source>
        <translation>会话 %1 中没有 IR、Time、PI 或 DAR 测试。</translation>
    </message>
    <message>
        <source>Session %1 holds %2 tests; there is no test %3.</source>
        <translation>会话 %1 中有 %2 次测试；没有第 %3 次测试。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>The report is not kept in the store: %1</source>
        <translation>报告未保存到存储库：%1</translation>
    </message>
</context>
<context>
    <name>TimeChart</name>
    <message>
        <source>Resistance</source>
        <translation>电阻</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help and exit.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>显示版本并退出。</translation>
    </message>
    <message>
        <source>Companion program of the Orvanta insulation-resistance tester: live readings, stored results, tables per mode, a time chart and exports. Press Start in the window to connect to the instrument.</source>
        <translation>Orvanta 绝缘电阻测试仪配套程序：实时读数、存储结果、按模式分类的表格、时间曲线和导出。在窗口中按“开始”连接仪器。</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot;.</source>
        <translation>请尝试“%1 --help”。</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>多余的参数：%1</translation>
    </message>
</context>
<context>
    <name>LinkStatus</name>
    <message>
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>已连接到 %1</translation>
    </message>
    <message>
        <source>Instrument lost, waiting for it since %1</source>
        <translation>仪器连接中断，自 %1 起等待重新连接</translation>
    </message>
    <message>
        <source>Reconnected to %1 at %2</source>
        <translation>已于 %2 重新连接到 %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>设备：%1</translation>
    </message>
    <message>
        <source>%1 reports dropped: the program fell behind the instrument</source>
        <translation>已丢弃 %1 个报告：程序处理跟不上仪器</translation>
    </message>
    <message>
        <source>Instrument disconnected: the readings shown are the last received</source>
        <translation>仪器已断开：显示的读数为最后收到的数据</translation>
    </message>
</context>
<context>
    <name>WindowStatus</name>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Rows recorded: %1</source>
        <translation>已记录行数：%1</translation>
    </message>
    <message>
        <source>Sample limit reached: readings are not recorded</source>
        <translation>已达到采样点数上限：读数不再记录</translation>
    </message>
    <message>
        <source>Test %1</source>
        <translation>测试 %1</translation>
    </message>
</context>
<context>
    <name>ActionKeys</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Connect to the instrument, or disconnect</source>
        <translation>连接仪器，或断开连接</translation>
    </message>
    <message>
        <source>Pause recording: readings still show on the panel</source>
        <translation>暂停记录：读数仍显示在面板上</translation>
    </message>
    <message>
        <source>Sampling and language options</source>
        <translation>采样和语言选项</translation>
    </message>
    <message>
        <source>Clear the table on show and the chart</source>
        <translation>清除当前表格和曲线</translation>
    </message>
    <message>
        <source>Export the table on show: CSV, spreadsheet or CSV for analysis</source>
        <translation>导出当前表格：CSV、电子表格或用于分析的 CSV</translation>
    </message>
    <message>
        <source>Save the chart as an image</source>
        <translation>将曲线保存为图片</translation>
    </message>
    <message>
        <source>Open the user manual</source>
        <translation>打开用户手册</translation>
    </message>
    <message>
        <source>Close the program</source>
        <translation>关闭程序</translation>
    </message>
</context>
<context>
    <name>ConnectionAdvice</name>
    <message>
        <source>Check that the instrument is switched on and its USB cable is plugged in. On Linux the udev rule from the README (60-orvanta.rules) must be installed, and you must be logged in at this computer's seat: the rule gives the instrument to that user.</source>
        <translation>请检查仪器是否已开机、USB 线是否已连接。在 Linux 上必须安装 README 中的 udev 规则（60-orvanta.rules），并且您必须在本机座席上登录：该规则只把仪器交给该用户。</translation>
    </message>
    <message>
        <source>Access to %1 was denied (permission). Install the udev rule from the README, unplug the instrument and plug it in again, and log in at this computer's seat.</source>
        <translation>访问 %1 被拒绝（权限不足）。请安装 README 中的 udev 规则，拔下仪器后重新插入，并在本机座席上登录。</translation>
    </message>
    <message>
        <source>%1 is busy: another program, or another Orvanta window, is using the instrument. Close it and press Start again.</source>
        <translation>%1 正忙：另一个程序或另一个 Orvanta 窗口正在使用该仪器。请关闭它后再按“开始”。</translation>
    </message>
    <message>
        <source>%1 is no longer attached. Check the cable and press Start again.</source>
        <translation>%1 已不再连接。请检查连接线后再按“开始”。</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
</context>
<context>
    <name>ExportFormats</name>
    <message>
        <source>Spreadsheet (*.xlsx)</source>
        <translation>电子表格 (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV for analysis (*.csv)</source>
        <translation>用于分析的 CSV (*.csv)</translation>
    </message>
    <message>
        <source>JSON Lines (*.jsonl)</source>
        <translation>JSON Lines (*.jsonl)</translation>
    </message>
</context>
<context>
    <name>SessionsDialog</name>
    <message>
        <source>Sessions</source>
        <translation>会话</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>导出...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Show the session&apos;s tables and chart instead of the instrument</source>
        <translation>显示该会话的表格和曲线，而不是仪器的实时数据</translation>
    </message>
    <message>
        <source>The note could not be saved: %1</source>
        <translation>无法保存备注：%1</translation>
    </message>
    <message>
        <source>Session %1 is being recorded; stop the instrument first.</source>
        <translation>会话 %1 正在记录；请先停止仪器。</translation>
    </message>
    <message>
        <source>Delete Session</source>
        <translation>删除会话</translation>
    </message>
    <message>
        <source>Delete session %1 and every reading kept in it? This cannot be undone.</source>
        <translation>删除会话 %1 及其中保存的全部读数？此操作无法撤销。</translation>
    </message>
    <message>
        <source>The session could not be deleted: %1</source>
        <translation>无法删除会话：%1</translation>
    </message>
</context>
<context>
    <name>ExportProgressDialog</name>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Exporting the table...</source>
        <translation>正在导出表格……</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Exporting the table: %L1 of %L2 rows...</source>
        <translation>正在导出表格：第 %L1 行，共 %L2 行……</translation>
    </message>
</context>
<context>
    <name>TableExport</name>
    <message>
        <source>The table has %L1 rows, more than a sheet holds: it continues on %2 sheets.</source>
        <translation>表格共有 %L1 行，超出一个工作表的容量：续写在 %2 个工作表中。</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
    <name>TemplateWindow</name>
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
</context>
</TS>

"""Text between Python and the library: str crosses through the library's
conversions to and from the process's code page, bytes pass unchanged. The
code page is set once per process, so the GBK cases run in a child."""
import subprocess
import sys
import textwrap

import tarnwick


def test_the_module_runs_in_utf8():
    assert tarnwick.ansi_code_page() == 65001


def test_gbk_converts_and_refuses_what_it_lacks(tmp_path):
    script = textwrap.dedent(
        f"""
        import tarnwick
        tarnwick.set_ansi_code_page(936)
        from tarnwick import json as tj, package as tp
        assert tj.loads(b'{{"k": "\\xd6\\xd0"}}') == {{'k': '中'}}
        assert tj.dumps({{'k': '中'}}).encode('gbk') == b'{{"k":"\\xd6\\xd0"}}'
        path = {str(tmp_path / 'gbk.pkg')!r}
        with tp.open(path, create=True) as s:
            s.write_string('中文')
        assert open(path, 'rb').read() == bytes.fromhex('0005000000cec4d6d000')
        with tp.open(path) as s:
            assert s.read_string() == '中文'
        for call in (lambda: tj.dumps({{'k': '\\u263a'}}), lambda: tp.open(path, True).write_string('\\u263a')):
            try:
                call()
            except ValueError as e:
                assert '936' in str(e), e
            else:
                raise SystemExit('no error for a character GBK lacks')
        try:
            tarnwick.set_ansi_code_page(1252)
        except ValueError:
            pass
        else:
            raise SystemExit('code page 1252 accepted')
        """
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
